#pragma once

#include <QHash>
#include <QHeaderView>

// A header that remembers the size of each title it measured. The report editor gives its
// tables a new model at every report change, and each new model made the header measure every
// title (and every row number) again, shaping each text anew.
class KQRHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit KQRHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void forgetOn(const QEvent *e) const;

    mutable QHash<QString, QSize> m_sizes;
};
