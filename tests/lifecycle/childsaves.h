#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QStringList>

// What the killed save child printed: the last round it started ("saving N") and the last
// one it finished ("saved N"); -1 where it printed none.
struct ChildSaves {
    int saved = -1;
    int saving = -1;

    // How long the tests wait for a child's next line or its end. Each wait ends at the event;
    // the budget only has to hold when the machine runs ten times more work than it has cores.
    static constexpr int WaitMs = 120000;

    static ChildSaves read(const QByteArray &output)
    {
        ChildSaves result;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("saved "))
                result.saved = line.mid(6).toInt();
            if (line.startsWith("saving "))
                result.saving = line.mid(7).toInt();
        }
        return result;
    }

    // The length of one save of the child on this machine now, in ms: it is started with the
    // arguments, and the time from its first "saving" to its third "saved" is divided by three.
    // The kill tests draw their kill moments from it, so a busy machine still sees saves finish
    // and a quick one still sees kills inside them. 0 when the child did not get that far.
    static int measureSaveMs(const QString &program, const QStringList &arguments)
    {
        QProcess child;
        child.start(program, arguments);
        QByteArray output;
        QElapsedTimer timer;
        while (child.waitForReadyRead(WaitMs)) {
            output += child.readAllStandardOutput();
            if (!timer.isValid() && output.contains("saving "))
                timer.start();
            if (output.count("saved ") >= 3)
                break;
        }
        const qint64 elapsed = output.count("saved ") >= 3 ? timer.elapsed() : 0;
        child.kill();
        child.waitForFinished(WaitMs);
        return int(elapsed / 3);
    }
};
