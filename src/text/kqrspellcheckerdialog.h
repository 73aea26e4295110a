#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class KQRSpellChecker;
class Ui_KQRSpellCheckerDialog;

// What the word-by-word check needs of its dialog; tests put a scripted one in.
class SpellCheckWordAsker
{
public:
    // What the user chose for one unknown word.
    enum SpellCheckAction {
        Cancel = 0,
        IgnoreOnce = 1,
        IgnoreAll = 2,
        ReplaceOnce = 3,
        ReplaceAll = 4,
        Add2Dictionary = 5
    };

    virtual ~SpellCheckWordAsker() = default;
    virtual SpellCheckAction checkWord(const QString &word) = 0;
    virtual QString replacement() const = 0;
};

using SpellCheckAction = SpellCheckWordAsker::SpellCheckAction;

// The dialog of the word-by-word check: one unknown word, suggestions, a replacement.
class KQRSpellCheckerDialog : public QDialog, public SpellCheckWordAsker
{
    Q_OBJECT

public:
    KQRSpellCheckerDialog(KQRSpellChecker *checker, QWidget *parent = nullptr);
    ~KQRSpellCheckerDialog() override;

    QString replacement() const override;

    using Factory = std::function<std::unique_ptr<SpellCheckWordAsker>(KQRSpellChecker *, QWidget *)>;
    // The asker for a check run: this dialog unless a test installed another factory.
    static std::unique_ptr<SpellCheckWordAsker> create(KQRSpellChecker *checker, QWidget *parent);
    static void setFactory(Factory factory); // an empty factory restores the dialog

public slots:
    SpellCheckAction checkWord(const QString &word) override;
    void ignoreOnce();
    void ignoreAll();
    void add2Dictionary();
    void replaceOnce();
    void replaceAll();

private:
    void finish(SpellCheckAction action);

    std::unique_ptr<Ui_KQRSpellCheckerDialog> ui;
    KQRSpellChecker *m_checker;
    QString m_word;
    SpellCheckAction m_result = Cancel;
};
