#pragma once

#include <QBitArray>
#include <QObject>
#include <QString>

// Small helpers of the printout tests in this folder.
namespace MorePrint
{
// "101" -> bits 0 and 2 set.
inline QBitArray bits(const char *pattern)
{
    QBitArray b(int(qstrlen(pattern)));
    for (int i = 0; i < b.size(); ++i)
        b.setBit(i, pattern[i] == '1');
    return b;
}

template <class W> W *child(QObject *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}
} // namespace MorePrint
