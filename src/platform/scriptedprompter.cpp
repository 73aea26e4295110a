/*
 * Stands in for the dialogs in tests. Each call is appended to m_log and answered from the FIFO
 * m_answers, where the QVariant type marks which call an answer fits. Int answers message, String
 * answers the file and text dialogs, and List answers choose. An answer of the wrong type stays at
 * the head, so that call takes its unscripted fallback and the next call sees the same answer. The
 * constructor installs the object, and the destructor uninstalls it.
 */
#include "platform/scriptedprompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::setInstance(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Resets only while still installed, so a prompter installed later is not displaced.
    if (Prompter::instance() == this)
        Prompter::setInstance(nullptr);
}

int ScriptedPrompter::count(Kind kind) const
{
    int n = 0;
    for (const Entry &e : m_log)
        n += e.kind == kind ? 1 : 0;
    return n;
}

QString ScriptedPrompter::dump() const
{
    QStringList lines;
    for (const Entry &e : m_log)
        lines << QStringLiteral("[%1] %2: %3").arg(int(e.kind)).arg(e.title, e.text);
    return lines.join(QLatin1Char('\n'));
}

bool ScriptedPrompter::hasText(const QString &part) const
{
    // informativeText also covers the filters logged by save dialogs and the extra text of choose.
    for (const Entry &e : m_log)
        if (e.text.contains(part) || e.title.contains(part) || e.informativeText.contains(part))
            return true;
    return false;
}

QMessageBox::StandardButton ScriptedPrompter::message(Kind kind, QWidget *, const QString &title,
                                                      const QString &text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    m_log.append({kind, title, text});
    if (!m_answers.isEmpty() && m_answers.head().type() == QVariant::Int)
        return QMessageBox::StandardButton(m_answers.dequeue().toInt());
    // Fallback order is the given default, then Ok, Yes, Save. Buttons Yes|No with no default give
    // Yes, while Cancel alone gives NoButton.
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Save})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

QString ScriptedPrompter::nextText(Kind kind, const QString &title, const QString &text, bool *ok)
{
    m_log.append({kind, title, text});
    if (!m_answers.isEmpty() && m_answers.head().type() == QVariant::String) {
        // ok may be null, since the file dialogs pass nullptr.
        if (ok)
            *ok = true;
        return m_answers.dequeue().toString();
    }
    if (ok)
        *ok = false;
    return QString();
}

QString ScriptedPrompter::getOpenFileName(QWidget *, const QString &caption, const QString &dir,
                                          const QString &, QString *, QFileDialog::Options)
{
    return nextText(OpenFile, caption, dir, nullptr);
}

QString ScriptedPrompter::getSaveFileName(QWidget *, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter,
                                          QFileDialog::Options)
{
    const QString answer = nextText(SaveFile, caption, dir, nullptr);
    // last() is the entry nextText has just appended.
    m_log.last().informativeText = filter;
    // A null m_filter, never set or already used, leaves the caller's selectedFilter untouched.
    // Clearing afterwards makes one answerFilter serve one save dialog only.
    if (selectedFilter && !m_filter.isNull())
        *selectedFilter = m_filter;
    m_filter.clear();
    return answer;
}

QString ScriptedPrompter::getExistingDirectory(QWidget *, const QString &caption, const QString &dir,
                                               QFileDialog::Options)
{
    return nextText(Directory, caption, dir, nullptr);
}

QString ScriptedPrompter::getItem(QWidget *, const QString &title, const QString &label, const QStringList &,
                                  int, bool *ok)
{
    return nextText(Item, title, label, ok);
}

QString ScriptedPrompter::getText(QWidget *, const QString &title, const QString &label, const QString &,
                                  bool *ok)
{
    return nextText(Text, title, label, ok);
}

int ScriptedPrompter::choose(Kind kind, QWidget *, const QString &title, const QString &text,
                             const QString &informativeText, const QStringList &buttons, int defaultIndex)
{
    m_log.append({kind, title, text, informativeText, buttons});
    if (!m_answers.isEmpty() && m_answers.head().type() == QVariant::List)
        return m_answers.dequeue().toList().value(0).toInt();
    return defaultIndex;
}

std::unique_ptr<Prompter::NoticeHandle> ScriptedPrompter::showNotice(QWidget *, const QString &title,
                                                                     const QString &text)
{
    m_log.append({Notice, title, text});
    // A bare NoticeHandle does nothing when destroyed.
    return std::make_unique<NoticeHandle>();
}
