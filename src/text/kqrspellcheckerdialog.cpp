/*
 * A modal dialog that asks what to do with one unknown word and returns the choice as a
 * SpellCheckAction. checkWord fills the suggestions from the checker, opens the dialog at the
 * position stored in the settings, runs it with exec and stores the position again. Each button
 * records its action through finish; "ignore all" and "add" also update the checker before
 * closing. create goes through a settable factory, so a different SpellCheckWordAsker can be
 * returned instead of this dialog.
 */
#include "text/kqrspellcheckerdialog.h"

#include "text/kqrspellchecker.h"
#include "ui_kqrspellcheckerdialog.h"

#include <QSettings>

namespace
{
KQRSpellCheckerDialog::Factory &factory()
{
    // Built on first use; while it stays empty, create makes the dialog itself.
    static KQRSpellCheckerDialog::Factory f;
    return f;
}

const QString XKey = QStringLiteral("spellCheckerDialogX");
const QString YKey = QStringLiteral("spellCheckerDialogY");
} // namespace

KQRSpellCheckerDialog::KQRSpellCheckerDialog(KQRSpellChecker *checker, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_KQRSpellCheckerDialog>()), m_checker(checker)
{
    ui->setupUi(this);
    // Choosing a suggestion copies it into the replacement field, which replacement() returns.
    connect(ui->listWidget, &QListWidget::currentTextChanged, ui->ledtReplaceWith, &QLineEdit::setText);
    connect(ui->btnIgnoreOnce, &QPushButton::clicked, this, &KQRSpellCheckerDialog::ignoreOnce);
    connect(ui->btnIgnoreAll, &QPushButton::clicked, this, &KQRSpellCheckerDialog::ignoreAll);
    connect(ui->btnAdd2Dictionary, &QPushButton::clicked, this, &KQRSpellCheckerDialog::add2Dictionary);
    connect(ui->btnReplaceOnce, &QPushButton::clicked, this, &KQRSpellCheckerDialog::replaceOnce);
    connect(ui->btnReplaceAll, &QPushButton::clicked, this, &KQRSpellCheckerDialog::replaceAll);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

KQRSpellCheckerDialog::~KQRSpellCheckerDialog() = default;

std::unique_ptr<SpellCheckWordAsker> KQRSpellCheckerDialog::create(KQRSpellChecker *checker, QWidget *parent)
{
    // A set factory wins; only an empty one falls back to this dialog.
    if (factory())
        return factory()(checker, parent);
    return std::make_unique<KQRSpellCheckerDialog>(checker, parent);
}

void KQRSpellCheckerDialog::setFactory(Factory f)
{
    factory() = std::move(f);
}

QString KQRSpellCheckerDialog::replacement() const
{
    return ui->ledtReplaceWith->text();
}

SpellCheckAction KQRSpellCheckerDialog::checkWord(const QString &word)
{
    m_word = word;
    ui->lblUnknownWord->setText(QStringLiteral("<b>%1</b>").arg(word.toHtmlEscaped()));
    ui->ledtReplaceWith->clear();
    ui->listWidget->clear();
    if (m_checker)
        ui->listWidget->addItems(m_checker->suggest(word));
    if (ui->listWidget->count() > 0) {
        ui->listWidget->setCurrentRow(0);
        // Preselecting the first suggestion also fills the replacement field through the
        // currentTextChanged connection.
        ui->listWidget->item(0)->setSelected(true);
    }
    // Leaving other than by a button, with Escape, the window's close or Cancel, keeps this
    // result.
    m_result = Cancel;
    QSettings settings;
    // Falls back to x 200, y 0 when no position is stored yet.
    move(settings.value(XKey, 200).toInt(), settings.value(YKey, 0).toInt());
    // Blocks until a button or a close ends the dialog; the position saved afterwards lets the
    // next word open where the user left it.
    exec();
    settings.setValue(XKey, pos().x());
    settings.setValue(YKey, pos().y());
    return m_result;
}

void KQRSpellCheckerDialog::finish(SpellCheckAction action)
{
    m_result = action;
    accept();
}

void KQRSpellCheckerDialog::ignoreOnce()
{
    finish(IgnoreOnce);
}

void KQRSpellCheckerDialog::ignoreAll()
{
    if (m_checker)
        m_checker->ignoreWord(m_word);
    finish(IgnoreAll);
}

void KQRSpellCheckerDialog::add2Dictionary()
{
    if (m_checker)
        m_checker->add2UserDictionary(m_word);
    finish(Add2Dictionary);
}

void KQRSpellCheckerDialog::replaceOnce()
{
    finish(ReplaceOnce);
}

void KQRSpellCheckerDialog::replaceAll()
{
    finish(ReplaceAll);
}
