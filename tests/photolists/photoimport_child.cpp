// Second process for the photo import crash test:
//   photoimport_child <document> <picture folder>
// opens the document (taking up a working copy a kill left), binds a photo window to its first
// report and imports the folder again and again, printing "imported <rows>" after each round,
// until it is killed.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: photoimport_child <document> <picture folder>\n");
        return 64;
    }
    // Every question takes its default: a working copy left by a kill is taken up.
    ScriptedPrompter prompter;
    QSettings().setValue(QStringLiteral("foto/imagesize"), 300);
    KQRDocument doc;
    if (const int refused = doc.openDocument(args.at(1)); refused != 0) {
        std::fprintf(stderr, "open returned %d; messages: %s\n", refused, qPrintable(prompter.dump()));
        return 2;
    }
    KQRImageManagerWidget window(1);
    window.slotDocumentOpened(&doc);
    window.setModel(1, doc.modelEntryAll()->data(0, QStringLiteral("id"), Qt::EditRole).toInt());
    std::printf("importing\n");
    std::fflush(stdout);
    for (;;) {
        if (window.importFolder(args.at(2)) == 0) {
            std::fprintf(stderr, "nothing imported; messages: %s\n", qPrintable(prompter.dump()));
            return 3;
        }
        std::printf("imported %d\n", window.photoModel()->rowCount());
        std::fflush(stdout);
    }
}
