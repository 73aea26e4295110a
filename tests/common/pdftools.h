#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

// Reading PDFs back with poppler-utils.
namespace PdfTools
{
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    // For a look at the output by eye: WERKOLOG_KEEP_OUTPUT=<folder> keeps a copy of each PDF checked.
    const QString keep = qEnvironmentVariable("WERKOLOG_KEEP_OUTPUT");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        const QString copy = QDir(keep).filePath(QFileInfo(pdf).fileName());
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of every page (index 0 is page 1), from one pdftotext run.
inline QStringList pdfTexts(const QString &pdf)
{
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A word of the PDF with its page (from 1) and its box in points, top left at (0, 0).
struct Word {
    int page;
    QString text;
    QRectF box;
};

// Every word of every page, in pdftotext's reading order, from one pdftotext -bbox run.
inline QList<Word> pdfWords(const QString &pdf)
{
    QList<Word> words;
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (const QString &line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(5).replace(QLatin1String("&amp;"), QLatin1String("&")),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The words with this text, in reading order.
inline QList<Word> wordsNamed(const QList<Word> &words, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words) {
        if (w.text == text)
            out.append(w);
    }
    return out;
}

// The words of the whole PDF in pdftotext's reading order (without -layout, so the lines of a
// column stay together), hyphens left out: a word broken at its hyphen compares whole. Every
// page ends in a word "\f".
inline QStringList pdfWordStream(const QString &pdf)
{
    static const QRegularExpression hyphens(QStringLiteral("[-\\x{00AD}\\x{2010}\\x{2011}]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList words;
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &page : text.split(QLatin1Char('\f'))) {
        for (QString w : page.split(space, Qt::SkipEmptyParts)) {
            w.remove(hyphens);
            if (!w.isEmpty())
                words << w;
        }
        words << QStringLiteral("\f");
    }
    return words;
}

// The texts that do not print whole, each as "text: first missing word". A text prints whole
// when its words follow each other in the PDF's words (pdfWordStream) in their order, with a
// few words of the next column in between, or a page's frame where the text goes on over a
// page; a word broken over two lines may go on a few words later (after the next column's
// line), and words run together count as the words they hold.
inline QStringList unprintedTexts(const QStringList &pdfWords, const QStringList &texts)
{
    static const QRegularExpression hyphens(QStringLiteral("[-\\x{00AD}\\x{2010}\\x{2011}]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    constexpr int MostBetween = 40;
    constexpr int MostBetweenPages = 400;
    const int n = pdfWords.size();
    const QString pageEnd = QStringLiteral("\f");
    // Matches word w at token t, character o; on success moves (t, o) past it. A word broken
    // over two lines goes on in the first word after it that continues it.
    const auto matchAt = [&](const QString &w, int &t, int &o) {
        int tt = t, oo = o, i = 0;
        while (tt < n) {
            const QString &token = pdfWords.at(tt);
            int k = 0;
            while (i < w.size() && oo + k < token.size() && token.at(oo + k) == w.at(i)) {
                ++k;
                ++i;
            }
            if (i == w.size()) {
                oo += k;
                if (oo == token.size()) {
                    ++tt;
                    oo = 0;
                }
                t = tt;
                o = oo;
                return true;
            }
            if (k == 0 || oo + k < token.size())
                return false;
            const QStringRef rest = w.midRef(i);
            int next = tt + 1;
            while (next < qMin(n, tt + 1 + MostBetween) &&
                   !(rest.startsWith(pdfWords.at(next)) || pdfWords.at(next).startsWith(rest)))
                ++next;
            tt = next;
            oo = 0;
        }
        return false;
    };
    QStringList missing;
    for (const QString &text : texts) {
        QStringList words;
        for (QString w : text.split(space, Qt::SkipEmptyParts)) {
            w.remove(hyphens);
            if (!w.isEmpty())
                words << w;
        }
        if (words.isEmpty())
            continue;
        int best = -1;
        for (int start = 0; start < n && best < words.size(); ++start) {
            int t = start, o = 0;
            if (!matchAt(words.first(), t, o))
                continue;
            int k = 1;
            for (; k < words.size(); ++k) {
                bool found = false;
                if (o > 0)
                    found = matchAt(words.at(k), t, o);
                int until = qMin(n, t + MostBetween);
                for (int s = o > 0 ? t + 1 : t; !found && s < until; ++s) {
                    if (pdfWords.at(s) == pageEnd)
                        until = qMin(n, qMax(until, s + MostBetweenPages));
                    int ss = s, oo = 0;
                    if (matchAt(words.at(k), ss, oo)) {
                        t = ss;
                        o = oo;
                        found = true;
                    }
                }
                if (!found)
                    break;
            }
            best = qMax(best, k);
        }
        if (best < words.size())
            missing << QStringLiteral("%1: %2").arg(text.left(60), words.value(qMax(best, 0)));
    }
    return missing;
}
// Horizontal rules on a picture of a page between two pixel rows: runs of pixels darker than
// dark at least shortest pixels long, longer than any glyph; the pixel rows of one rule count
// once.
inline int horizontalRules(const QImage &page, int top, int bottom, int shortest, int dark)
{
    int rules = 0;
    QList<QPair<int, int>> previous;
    for (int y = qMax(0, top); y < qMin(bottom, page.height()); ++y) {
        QList<QPair<int, int>> runs;
        int start = -1;
        for (int x = 0; x <= page.width(); ++x) {
            const bool isDark = x < page.width() && qGray(page.pixel(x, y)) < dark;
            if (isDark && start < 0)
                start = x;
            if (!isDark && start >= 0) {
                if (x - start >= shortest)
                    runs << qMakePair(start, x);
                start = -1;
            }
        }
        for (const auto &run : qAsConst(runs)) {
            if (!previous.contains(run))
                ++rules;
        }
        previous = runs;
    }
    return rules;
}

// A page of the PDF (from 1) as a grey picture at dpi dots per inch; null when it cannot be
// made. Written uncompressed: compressing a PNG took most of a test's time.
inline QImage pageImage(const QString &pdf, int page, int dpi = 144)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-gray"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

// Vertical rules on a picture of a page between two pixel rows: runs of pixels darker than
// dark at least shortest pixels high, taller than any glyph. The pixel columns of one rule
// count once; each rule is given as the box of its columns and rows.
inline QList<QRect> verticalRules(const QImage &page, int top, int bottom, int shortest, int dark)
{
    QList<QRect> rules;
    const int from = qMax(0, top);
    const int to = qMin(bottom, page.height());
    for (int x = 0; x < page.width(); ++x) {
        int start = -1;
        for (int y = from; y <= to; ++y) {
            const bool isDark = y < to && qGray(page.pixel(x, y)) < dark;
            if (isDark && start < 0)
                start = y;
            if (isDark || start < 0)
                continue;
            if (y - start >= shortest) {
                const QRect run(x, start, 1, y - start);
                bool joined = false;
                for (QRect &rule : rules) {
                    if (rule.right() == x - 1 && rule.top() <= run.bottom() && run.top() <= rule.bottom()) {
                        rule = rule.united(run);
                        joined = true;
                        break;
                    }
                }
                if (!joined)
                    rules << run;
            }
            start = -1;
        }
    }
    return rules;
}
// The words printed over one another: each pair of words of one page whose boxes overlap, as
// "first / second (page n)".
inline QStringList overlappingWords(const QList<Word> &words)
{
    QStringList pairs;
    for (int i = 0; i < words.size(); ++i) {
        for (int j = i + 1; j < words.size() && words.at(j).page == words.at(i).page; ++j) {
            const QRectF both = words.at(i).box.intersected(words.at(j).box);
            if (both.width() > 0.5 && both.height() > 0.5)
                pairs << QStringLiteral("%1 / %2 (page %3)")
                             .arg(words.at(i).text, words.at(j).text)
                             .arg(words.at(i).page);
        }
    }
    return pairs;
}
// The words of a page that a horizontal rule runs through: a dark run longer than any glyph
// (20 points) crossing the middle half of the word's box. words may hold other pages' words.
inline QStringList struckWords(const QString &pdf, int page, const QList<Word> &words)
{
    constexpr int Dpi = 144;
    constexpr double Scale = Dpi / 72.0;
    const QImage image = pageImage(pdf, page, Dpi);
    if (image.isNull())
        return {QStringLiteral("page %1 not rendered").arg(page)};
    // The long dark runs of each pixel row.
    QVector<QList<QPair<int, int>>> runs(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        const bool grey = image.format() == QImage::Format_Grayscale8;
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool dark = x < image.width() && (grey ? row[x] : qGray(image.pixel(x, y))) < 128;
            if (dark && start < 0)
                start = x;
            if (!dark && start >= 0) {
                if (x - start >= 20 * Scale)
                    runs[y] << qMakePair(start, x);
                start = -1;
            }
        }
    }
    QStringList struck;
    for (const Word &w : words) {
        if (w.page != page)
            continue;
        const double h = w.box.height() * Scale;
        const int top = int(w.box.top() * Scale + h / 4), bottom = int(w.box.bottom() * Scale - h / 4);
        const int left = int(w.box.left() * Scale), right = int(w.box.right() * Scale);
        bool hit = false;
        for (int y = qMax(0, top); y <= bottom && y < image.height() && !hit; ++y) {
            for (const auto &run : qAsConst(runs.at(y)))
                hit = hit || (run.first < right && run.second > left);
        }
        if (hit)
            struck << QStringLiteral("%1 (page %2)").arg(w.text).arg(page);
    }
    return struck;
}

// What is wrong with a printout's pages, given their texts: a page count the texts do not
// match, a page whose text lacks "Seite i/n", and the words a rule runs through.
inline QStringList pageFaults(const QString &pdf, const QStringList &texts, const QList<Word> &words)
{
    QStringList faults;
    const int pages = pdfPages(pdf);
    if (texts.size() != pages)
        faults << QStringLiteral("%1 page texts for %2 pages").arg(texts.size()).arg(pages);
    for (int i = 0; i < texts.size(); ++i) {
        if (!texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(texts.size())))
            faults << QStringLiteral("page %1 without \"Seite %1/%2\"").arg(i + 1).arg(texts.size());
        faults << struckWords(pdf, i + 1, words);
    }
    return faults;
}
} // namespace PdfTools
