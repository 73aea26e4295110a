#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <sys/resource.h>

// Figures the benchmarks print: the process's peak memory and a spread of runs.
namespace BenchFigures
{

inline long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// "min / median / max" of the values, or "-" when there are none.
inline QString spread(QList<double> values, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.first(), 0, 'f', decimals)
        .arg(values.at(values.size() / 2), 0, 'f', decimals)
        .arg(values.last(), 0, 'f', decimals);
}

} // namespace BenchFigures
