#pragma once

#include <QString>

class QCompleter;
class QKeyEvent;

// The key rules both completing edits share.
namespace CompletionKeys
{
// Characters that end a word while typing: after one of them the popup closes.
const QString &endOfWordCharacters();
// Control+E: complete the whole text.
bool isShortcut(const QKeyEvent *e);
// With the popup open, keys the popup acts on itself; the edit ignores them.
bool leaveToPopup(const QCompleter *c, const QKeyEvent *e, bool escapeToo);
// After the edit took the key: the popup closes (and is hidden) rather than completing text.
bool closePopup(QCompleter *c, const QKeyEvent *e, const QString &text);
} // namespace CompletionKeys
