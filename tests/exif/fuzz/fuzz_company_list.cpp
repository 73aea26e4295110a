// libFuzzer target for imported company lists: the input is decoded as a list file, its lines
// are joined into records while a quoted field stays open, as the import does, and each record
// is split with every separator; what splits must split the same once written out again.

#include "projectdata/companylistcodec.h"

#include <QStringList>

namespace C = CompanyListCodec;

namespace
{
void checkRecord(const QString &record)
{
    for (const QChar separator : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        QStringList values;
        if (!C::splitRecord(record, separator, &values))
            continue;
        if (values.isEmpty() || values.size() >= C::MaxFields || C::recordOpen(record, separator))
            __builtin_trap();
        QStringList quoted;
        for (const QString &value : qAsConst(values))
            quoted << C::quoteValue(value, separator);
        QStringList back;
        if (!C::splitRecord(quoted.join(separator), separator, &back) || back != values)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    if (length > 64 * 1024)
        return 0;
    bool ok = false;
    const QString text = C::decodeText(QByteArray(reinterpret_cast<const char *>(bytes), int(length)), &ok);
    if (!ok)
        return 0;
    QStringList records;
    if (!C::splitRecords(text, QLatin1Char(';'), &records))
        return 0;
    for (const QString &record : qAsConst(records))
        checkRecord(record);
    return 0;
}
