#pragma once

#include <QByteArray>
#include <QList>

// What the killed save child printed: the last round it started ("saving N") and the last
// one it finished ("saved N"); -1 where it printed none.
struct ChildSaves {
    int saved = -1;
    int saving = -1;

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
};
