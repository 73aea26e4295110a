#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QToolButton;

// A round popup menu: icon items on a ring around the pointer. Each item is a real button,
// so the menu works by keyboard (arrows or Tab move, Return or Space choose, Escape closes)
// and every item carries an accessible name.
class KQRPieMenu : public QWidget
{
    Q_OBJECT

public:
    explicit KQRPieMenu(const QString &title, QWidget *parent = nullptr);

    void setInnerRadius(int radius);
    void setOuterRadius(int radius);
    int innerRadius() const { return inner_radius; }
    int outerRadius() const { return outer_radius; }

    // Appends when index is -1; member is a SLOT() of receiver, called when the item is chosen.
    int insertItem(const QIcon &icon, const QString &accessibleName, QObject *receiver, const char *member,
                   int index = -1);
    int count() const { return items.size(); }
    void setItemEnabled(bool enabled, int index);
    bool isItemEnabled(int index) const;
    QToolButton *item(int index) const;

    // Shows the menu centred on pos (global coordinates), kept on the screen.
    void popup(const QPoint &pos);

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutItems();
    void moveFocus(int step);

    QList<QToolButton *> items;
    int inner_radius = 10;
    int outer_radius = 75;
};
