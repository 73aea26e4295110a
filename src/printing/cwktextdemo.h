#pragma once

#include <QLineEdit>

// A read-only sample line showing a fixed text in the font under choice.
class CWkTextDemo : public QLineEdit
{
    Q_OBJECT
public:
    CWkTextDemo(const QString &text, QWidget *parent = nullptr);

public slots:
    void clear_selection();
};
