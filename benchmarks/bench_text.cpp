// Spell checking: dictionary load time and memory per language, and re-highlighting long
// texts (ms per 1,000 words) against the floor of only splitting the same text into words.
// Run from the build tree: QT_QPA_PLATFORM=offscreen ./benchmarks/bench_text [dictionary folder]
#include "platform/memoryreuse.h"
#include "text/kqrspellchecker.h"
#include "text/kqrspellcheckerhighlighter.h"
#include "text/kqrspellcheckertextedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Heap in use, in KiB: freed memory is reused, so resident size would hide later loads.
long heapKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

struct Figures {
    double min, median, max;
};

// runs must be at least 1, because the figures read the first and last entries of the sorted
// times. The median is entry runs/2, so it is entry 1 of 3 runs and entry 2 of 5 runs.
Figures measure(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms.at(ms.size() / 2), ms.back()};
}

// German-looking text: known words with about one in twenty misspelt.
QString text(int words)
{
    static const QStringList known = {
        QStringLiteral("Beton"),     QStringLiteral("wurde"),       QStringLiteral("eingebaut"),
        QStringLiteral("und"),       QStringLiteral("die"),         QStringLiteral("Schalung"),
        QStringLiteral("Größe"),     QStringLiteral("Küche"),       QStringLiteral("Straße"),
        QStringLiteral("geliefert"), QStringLiteral("Bauleiter"),   QStringLiteral("Mängel"),
        QStringLiteral("Fenster"),   QStringLiteral("Treppenhaus"), QStringLiteral("trocken")};
    // The fixed seed makes every call with the same word count build the same text, so the runs
    // and the floor work on identical input.
    QRandomGenerator random(7);
    QString out;
    for (int i = 0; i < words; ++i) {
        QString w = known.at(int(random.bounded(known.size())));
        // A one-in-twenty chance appends "xq". Because the known list contains "Beton", this can
        // produce "Betonxq", the word ignored further down.
        if (random.bounded(20) == 0)
            w += QStringLiteral("xq");
        out += w;
        // Every twelfth word ends its line: i = 11, 23, and so on. A 5000-word text therefore has
        // 416 full lines and one partial line.
        out += (i % 12 == 11) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return out;
}
} // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();
    QApplication app(argc, argv);
    QTemporaryDir home;
    // XDG_DATA_HOME points at a temporary folder and standard-path test mode is on, so locations
    // resolved through QStandardPaths during the run are not the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../src/Dictionaries");

    std::printf("Dictionary load (3 runs each; floor = reading both files into memory)\n");
    std::printf("%-4s %10s %10s %10s   %10s   %10s\n", "code", "min ms", "median ms", "max ms", "floor ms",
                "heap KiB");
    for (const char *code : {"DE", "EN", "USA", "ES", "GR", "RM", "RU"}) {
        const QString base = folder + QStringLiteral("/kqr_") + QLatin1String(code);
        // Only the .dic file is checked for; a missing .aff file is not reported here.
        if (!QFile::exists(base + QStringLiteral(".dic"))) {
            std::printf("%-4s missing\n", code);
            continue;
        }
        const Figures floor = measure(3, [&] {
            for (const char *suffix : {".aff", ".dic"}) {
                QFile f(base + QLatin1String(suffix));
                f.open(QIODevice::ReadOnly);
                // The size is written to a volatile, so the read of the file's bytes is not
                // dropped as unused.
                volatile qint64 n = f.readAll().size();
                (void)n;
            }
        });
        long rss = 0;
        // The checker is built and destroyed inside each run, so every load starts from nothing.
        // The heap figure printed is the growth measured in the last of the three runs, because
        // each run overwrites rss.
        const Figures load = measure(3, [&] {
            const long before = heapKiB();
            KQRSpellChecker checker{QString()};
            checker.initHunspell(base);
            rss = heapKiB() - before;
        });
        std::printf("%-4s %10.1f %10.1f %10.1f   %10.1f   %10ld\n", code, load.min, load.median, load.max,
                    floor.median, rss);
    }

    KQRSpellChecker checker{QString()};
    if (!checker.initHunspell(folder + QStringLiteral("/kqr_DE"))) {
        std::printf("German dictionary missing: no highlighting figures\n");
        return 0;
    }
    // The global spellChecker is set before any text edit exists and is reset to null before
    // checker goes out of scope at the return.
    spellChecker = &checker;
    std::printf("\nRe-highlighting with the German dictionary (5 runs each)\n");
    std::printf("%7s %12s %12s %12s   %14s   %16s\n", "words", "min ms", "median ms", "max ms",
                "ms/1000 words", "floor ms/1000");
    for (const int words : {5000, 10000, 20000}) {
        KQRSpellCheckerTextEdit edit;
        edit.setPlainText(text(words));
        const Figures full = measure(5, [&] { edit.slot_rehighlight(); });
        const QString plain = edit.toPlainText();
        // The floor splits the edit's own text into lines and tokenizes them with the
        // highlighter's tokenizer, without looking any word up.
        const Figures floor = measure(5, [&] {
            int n = 0;
            for (const QString &line : plain.split(QLatin1Char('\n')))
                n += KQRSpellCheckerHighlighter::tokens(line).size();
            volatile int sink = n;
            (void)sink;
        });
        // The per-1000-word column is median × 1000 / words; for example, a 50 ms median on 20,000
        // words prints 2.50.
        std::printf("%7d %12.1f %12.1f %12.1f   %14.2f   %16.2f\n", words, full.min, full.median, full.max,
                    full.median * 1000.0 / words, floor.median * 1000.0 / words);
    }

    // The mouse entering a field: nothing changed, so nothing is redone; after a word was
    // added elsewhere, the field catches up once.
    KQRSpellCheckerTextEdit edit;
    edit.setPlainText(text(20000));
    // The field is shown, so it handles the Enter event as an on-screen field would.
    edit.show();
    QEvent enter(QEvent::Enter);
    const Figures idle = measure(5, [&] { QApplication::sendEvent(&edit, &enter); });
    const Figures changed = measure(5, [&] {
        // The same word is ignored in every run. After the first run, the later runs ignore a word
        // that is already ignored.
        checker.ignoreWord(QStringLiteral("Betonxq"));
        QApplication::sendEvent(&edit, &enter);
    });
    const Figures shownFull = measure(3, [&] { edit.slot_rehighlight(); });
    std::printf("\nMouse entering a shown 20,000-word field (median): unchanged %.3f ms, after a new word "
                "%.1f ms; a full re-highlight of that field takes %.1f ms\n",
                idle.median, changed.median, shownFull.median);
    // The pointer is cleared while checker is still alive.
    spellChecker = nullptr;
    return 0;
}
