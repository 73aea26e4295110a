#pragma once

#include "text/kqrspellcheckertextedit.h"
#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QPair>
#include <QPoint>
#include <QPointer>

class KQRDocument;
#include <QCompleter>
class QToolButton;

// The (description, id) pairs a deficiency chooser offers.
class KQRIntModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void addItem(const QString &text, int id);
    QModelIndex indexById(int id) const;
    int idByText(const QString &text) const;
    QStringList getStringList() const;

private:
    QList<QPair<int, QString>> items;
};

class KQRTextEditComboBox;

// The chooser's text edit: whole-text completion over the descriptions and a button that opens
// the list.
class KQRTextEditComboBoxTextEdit : public KQRSpellCheckerTextEdit
{
    Q_OBJECT

public:
    KQRTextEditComboBoxTextEdit(KQRTextEditComboBox *chooser, QWidget *parent);
    bool showToolTip() const { return show_tool_tip; }
    void setShowToolTip(bool on) { show_tool_tip = on; }
    void setCompleter(QCompleter *c);
    QCompleter *completer() const { return m_completer; }
    QToolButton *openButton() const { return open_button; }

signals:
    void textModifiedByUser(const QString &text);

public slots:
    void slot_insertCompletion(const QString &text);
    void slot_checkCursorPosition();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void placeButton(int scrollBarExtra);
    bool onLastLine() const;
    KQRTextEditComboBox *chooser;
    QString text_at_focus_in;
    QPointer<QCompleter> m_completer;
    QToolButton *open_button = nullptr;
    bool show_tool_tip = true;
};

class KQRTextEditComboBoxListView : public QListView
{
    Q_OBJECT

public:
    KQRTextEditComboBoxListView(KQRTextEditComboBox *chooser, QWidget *parent);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    KQRTextEditComboBox *chooser;
    QPoint remembered;
    bool restore = false;
};

// Links a deficiency photo to a deficiency of its report: a description field with completion
// and a list of the report's deficiencies. A frameless pop-up, so it may reach over the cell.
class KQRTextEditComboBox : public QWidget
{
    Q_OBJECT

public:
    KQRTextEditComboBox(QWidget *parent, bool withHelpToolTip);
    ~KQRTextEditComboBox() override;

    void setDocument(KQRDocument *d) { m_document = d; }
    KQRDocument *document() const { return m_document; }
    void addItem(const QString &text, int id);
    int currentId() const { return current_id; }
    bool setCurrentId(int id);
    bool setCurrentId(const QString &text);
    QString currentText() const;
    void setText(const QString &text);
    QStringList getLvModelStringList() const { return model->getStringList(); }
    void resizeEditor(int w, int h);
    void resizeListView(int w, int h);
    void positionInParentWidget();
    void setWidgetMovedByEditor(const QPoint &p);
    void unsetWidgetMovedByEditor() { moved = false; }
    void resetWidgetMovedByEditor();
    bool widgetMoved() const { return moved; }
    QPoint rememberedPosition() const { return remembered; }

    KQRTextEditComboBoxTextEdit *textEdit() const { return edit; }
    KQRTextEditComboBoxListView *listView() const { return list; }
    KQRIntModel *intModel() const { return model; }

    // The screen a chooser keeps inside; the screen of its anchor.
    QRect screenRect() const;

    // A cell editor opens with the list shown, unless the edit began with a typed character.
    void setListOnOpen(bool on) { listOnOpen = on; }
    // A typed character goes to the description, so the list stays closed.
    void cancelListOnOpen() { listOnOpen = false; }

public slots:
    void slot_tbOpenBoxClicked();
    void slot_itemClicked(const QModelIndex &index);
    void slot_checkModifiedText(const QString &text);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void showText(const QString &text);

    KQRDocument *m_document = nullptr;
    KQRTextEditComboBoxListView *list = nullptr;
    KQRIntModel *model = nullptr;
    KQRTextEditComboBoxTextEdit *edit = nullptr;
    QPointer<QWidget> anchor;
    bool positioned = false;
    int current_id = -1;
    bool moved = false;
    QPoint remembered;
    bool listOnOpen = false;
    // The text last put into the field and what the field made of it: a description with
    // Windows line ends or a no-break space reads back changed although nobody typed.
    QString given_text;
    QString given_plain;
};
