/*
 * Registers fallback families for five font names in Qt's substitution table. The three text faces
 * try Liberation Sans or DejaVu Sans first; the two symbol faces try Symbola first.
 */
#include "editorfonts.h"

#include <QFont>
#include <QStringList>

void installEditorFontSubstitutions()
{
    const QString liberation = QStringLiteral("Liberation Sans");
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    const QString symbola = QStringLiteral("Symbola");
    QFont::insertSubstitutions(QStringLiteral("Arial"), {liberation, dejaVu, symbola});
    QFont::insertSubstitutions(QStringLiteral("Arial Unicode MS"), {dejaVu, symbola});
    QFont::insertSubstitutions(QStringLiteral("Lucida Sans Unicode"), {dejaVu, symbola});
    // Symbol faces first: these two families were asked for their pictographs.
    QFont::insertSubstitutions(QStringLiteral("Wingdings"), {symbola, dejaVu});
    QFont::insertSubstitutions(QStringLiteral("Apple Symbols"), {symbola, dejaVu});
}
