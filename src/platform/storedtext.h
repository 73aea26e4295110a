#pragma once

#include <QLineEdit>
#include <QString>
#include <QTextEdit>

#include <limits>

// A stored text in a form's field. Some texts a field holds only in part: a line edit takes
// 32,767 characters by default, a text edit reads Windows line ends and no-break spaces back
// otherwise. A field the user left alone must give the stored text back, or confirming the form
// would rewrite what nobody changed (a synced, imported or older file may hold such texts).
namespace StoredText
{
// Lets the line edit hold a text of any length.
inline void holdAnyLength(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

// A text edit's plain text as stored and as the edit read it back after filling.
class Kept
{
public:
    void fill(QTextEdit *edit, const QString &stored)
    {
        m_stored = stored;
        edit->setPlainText(stored);
        m_shown = edit->toPlainText();
    }
    // The edit's text, or the stored one where the edit still shows what it was filled with.
    QString text(const QTextEdit *edit) const
    {
        const QString text = edit->toPlainText();
        return text == m_shown ? m_stored : text;
    }
    void forget()
    {
        m_stored.clear();
        m_shown.clear();
    }

private:
    QString m_stored;
    QString m_shown;
};
} // namespace StoredText
