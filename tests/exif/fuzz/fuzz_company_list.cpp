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
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString record;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        record = record.isNull() ? line : record + QLatin1Char('\n') + line;
        if (record.size() > C::MaxRecordLength)
            return 0;
        if (C::recordOpen(record, QLatin1Char(';')) && i + 1 < lines.size())
            continue;
        if (!record.isEmpty())
            checkRecord(record);
        record = QString();
    }
    return 0;
}
