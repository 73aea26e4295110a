#pragma once

#include "printing/cwkconfig.h"

#include <QFont>

// The contents font size and the side margins of the print settings for one test; the
// settings as they were come back when it ends.
class PrintSettings
{
public:
    PrintSettings(int pointSize, int leftMargin, int rightMargin)
        : m_font(CWkConfig::self()->contentsFont), m_left(CWkConfig::self()->leftMargin),
          m_right(CWkConfig::self()->rightMargin)
    {
        CWkConfig *config = CWkConfig::self();
        config->contentsFont.setPointSize(pointSize);
        config->leftMargin = leftMargin;
        config->rightMargin = rightMargin;
    }
    ~PrintSettings()
    {
        CWkConfig *config = CWkConfig::self();
        config->contentsFont = m_font;
        config->leftMargin = m_left;
        config->rightMargin = m_right;
    }
    PrintSettings(const PrintSettings &) = delete;
    PrintSettings &operator=(const PrintSettings &) = delete;

private:
    QFont m_font;
    int m_left;
    int m_right;
};
