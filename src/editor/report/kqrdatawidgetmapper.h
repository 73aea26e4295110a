#pragma once

#include <QByteArray>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QWidget>

class KQRSqlTableModel;

// Binds plain input widgets to the columns of one row of a document model: each widget shows
// one named property, only changed values are written back, and with AutoSubmit a widget that
// loses the focus writes its row (but not when a popup of its own took the focus).
class KQRDataWidgetMapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow)
    Q_PROPERTY(SubmitPolicy submitPolicy READ submitPolicy WRITE setSubmitPolicy)

public:
    enum SubmitPolicy { AutoSubmit = 0, ManualSubmit = 1 };
    Q_ENUM(SubmitPolicy)

    explicit KQRDataWidgetMapper(QObject *parent = nullptr);

    void setModel(KQRSqlTableModel *model);
    KQRSqlTableModel *model() const { return m_model; }
    void addMapping(QWidget *widget, int column, const QByteArray &propertyName);
    void addMapping(QWidget *widget, const QString &fieldName, const QByteArray &propertyName);
    void clearMapping();

    void setSubmitPolicy(SubmitPolicy policy) { m_policy = policy; }
    SubmitPolicy submitPolicy() const { return m_policy; }

    int currentRow();
    bool setCurrentRow(int row);
    // The model was read again and the shown record stands in another row now; the widgets
    // keep what they show, edits not yet written included.
    void followRecordTo(int row) { m_row = row; }
    bool toFirst();
    bool toLast();
    bool toNext();
    bool toPrevious();
    bool submit();
    bool revert();

    bool commit(int row);
    bool populate(int row, int fromColumn, int toColumn);
    void populateEmpty();

signals:
    void currentRowChanged(int row);

public slots:
    void slot_model_dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    int rowCount();
    bool isValidRow(int row);
    void removeFilters();
    void rememberShown(int column);

    KQRSqlTableModel *m_model = nullptr;
    QMap<int, QPointer<QWidget>> m_widgets;
    QMap<int, QByteArray> m_properties;
    // What each widget read back right after it was filled. A widget that still reads so was
    // not touched, even where it cannot hold the stored value exactly (seconds of a time,
    // a no-break space, a text longer than a line edit takes), and is not written back.
    QMap<int, QVariant> m_shown;
    SubmitPolicy m_policy = ManualSubmit;
    int m_row = -1;
};
