// Reading the completion exchange file whose texts come in many pieces (CDATA sections and
// entities, as another program may write them): time per piece for 50k, 100k and 200k
// pieces, against the floor of tokenizing the same bytes with the XML reader alone, and the
// whole merge into the settings.
//
// Usage: bench_completerxml [runs]   (default 5)
#include "benchcommon.h"

#include "document/completerstore.h"
#include "platform/memoryreuse.h"
#include "text/exchange/completerexchange.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

namespace
{

// One list entry made of `pieces` text pieces, and a list of `pieces / 4` entries of four pieces.
QByteArray exchangeFile(int pieces)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Settings><German><Baustoffe><Einheit><values>\n";
    xml += "<value_1><centry>";
    for (int i = 0; i < pieces / 2; ++i)
        xml += (i % 2) ? "<![CDATA[m<]]>" : "&amp;k";
    xml += "</centry></value_1>\n";
    const int entries = pieces / 2 / 4;
    for (int i = 0; i < entries; ++i)
        xml += "<value_" + QByteArray::number(i + 2) + "><centry>t" + QByteArray::number(i) +
               "&amp;<![CDATA[x]]>&#228;</centry></value_" + QByteArray::number(i + 2) + ">\n";
    xml += "<size>" + QByteArray::number(entries + 1) + "</size></values></Einheit></Baustoffe></German>";
    xml += "</Settings>\n";
    return xml;
}

// The floor: the XML reader over the same bytes, every piece of text appended once.
double floorMs(const QByteArray &bytes)
{
    QElapsedTimer t;
    t.start();
    QXmlStreamReader xml(bytes);
    QString text;
    qint64 total = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters)
            text += xml.text();
        else if (token == QXmlStreamReader::EndElement) {
            total += text.size();
            text.clear();
        }
    }
    if (total == 0)
        std::fprintf(stderr, "no text read\n");
    return t.nsecsElapsed() / 1e6;
}

double readMs(QByteArray bytes)
{
    QElapsedTimer t;
    t.start();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!readXmlFile(buffer, map) || map.isEmpty())
        std::fprintf(stderr, "read failed: %s\n", qPrintable(importSettingsFromXMLFileErrorString));
    return t.nsecsElapsed() / 1e6;
}

double importMs(const QString &appFolder, const QByteArray &bytes)
{
    QSettings().clear();
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    QFile f(CompleterExchange::filePath(appFolder));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return -1;
    f.close();
    CompleterExchange exchange;
    QElapsedTimer t;
    t.start();
    const bool ok = exchange.importSettingsFromXML(appFolder);
    const double ms = t.nsecsElapsed() / 1e6;
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
    QCoreApplication::setApplicationName(QStringLiteral("WerkologBench"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString appFolder = home.path() + "/Apps/Quelmar";
    QDir().mkpath(appFolder);

    std::printf("Completion exchange file with text in pieces, %d runs, ns per piece min / median / max\n",
                runs);
    std::printf("%-8s %8s  %-26s %-26s %-26s %s\n", "pieces", "KB", "read", "reader alone (floor)",
                "whole merge", "read / floor (median)");
    for (const int pieces : {50000, 100000, 200000}) {
        const QByteArray bytes = exchangeFile(pieces);
        QList<double> read, floor, merge, ratio;
        for (int r = 0; r < runs; ++r) {
            const double f = floorMs(bytes);
            const double m = readMs(bytes);
            floor << f * 1e6 / pieces;
            read << m * 1e6 / pieces;
            ratio << m / f;
            const double i = importMs(appFolder, bytes);
            if (i >= 0)
                merge << i * 1e6 / pieces;
        }
        std::sort(ratio.begin(), ratio.end());
        std::printf("%-8d %8d  %-26s %-26s %-26s %.2f\n", pieces, int(bytes.size() / 1024),
                    qPrintable(BenchCommon::spread(read, 0)), qPrintable(BenchCommon::spread(floor, 0)),
                    qPrintable(BenchCommon::spread(merge, 0)), ratio.at(ratio.size() / 2));
    }
    std::printf("peak memory: %ld KiB\n", BenchCommon::peakKiB());
    return 0;
}
