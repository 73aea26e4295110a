#pragma once

#include <QString>
#include <QtGlobal>

// A file size as the user is shown it: whole "MB" of 1,024,000 bytes, or whole "KB" of
// 1,024 bytes below one such MB. Comparisons work on the shown numbers, not on bytes.
class FileSizeText
{
public:
    static constexpr qint64 BytesPerMB = 1024000;
    static constexpr qint64 BytesPerKB = 1024;

    enum Unit { KB, MB };

    FileSizeText() = default;
    explicit FileSizeText(qint64 bytes);

    Unit unit() const { return m_unit; }
    qint64 number() const { return m_number; }
    // "%1 MB" or "%1 KB".
    QString text() const;

    // after is smaller than before: KB after MB, or a smaller number in the same unit.
    static bool isReduction(const FileSizeText &before, const FileSizeText &after);

private:
    Unit m_unit = KB;
    qint64 m_number = 0;
};
