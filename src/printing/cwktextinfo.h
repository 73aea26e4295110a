#pragma once

#include <QString>

// One header text with its measured layout.
class CWkTextInfo
{
public:
    QString text;
    int width = 0;
    int height = 0;
    int x = 0;
};
