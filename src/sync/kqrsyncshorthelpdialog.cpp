/*
 * Read-only help window: a plain-text view above a centred close button. The constructor leaves
 * the view empty, and the caller fills it with setText, for example with one of the two
 * translatable guides returned by notebookText and mobileText. text returns what the view
 * currently holds, and the close button ends the dialog through accept.
 */
#include "sync/kqrsyncshorthelpdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

KQRSyncShortHelpDialog::KQRSyncShortHelpDialog(QWidget *parent) : QDialog(parent)
{
    auto *grid = new QGridLayout(this);
    view = new QTextEdit(this);
    view->setObjectName(QStringLiteral("textEditHelp"));
    view->setAccessibleName(tr("Kurzanleitung"));
    view->setReadOnly(true);
    // Grows with the dialog, but only between 400×400 and 1000×1000 pixels.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setMinimumSize(400, 400);
    view->setMaximumSize(1000, 1000);
    // The Base role colours the text area's background; setting it on this view's own palette
    // leaves other widgets as they are.
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColor(229, 229, 233));
    view->setPalette(p);
    grid->addWidget(view, 0, 0);
    auto *row = new QHBoxLayout;
    // Equal 200-pixel spacers on both sides keep the button centred below the text.
    row->addItem(new QSpacerItem(200, 0));
    auto *close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(QStringLiteral("pushButtonClose"));
    row->addWidget(close);
    row->addItem(new QSpacerItem(200, 0));
    grid->addLayout(row, 1, 0);
    connect(close, &QPushButton::clicked, this, &KQRSyncShortHelpDialog::closeClicked);
}

void KQRSyncShortHelpDialog::setText(const QString &text)
{
    // Plain text, so any markup characters in the guide show exactly as written.
    view->setPlainText(text);
}

QString KQRSyncShortHelpDialog::text() const
{
    return view->toPlainText();
}

void KQRSyncShortHelpDialog::closeClicked()
{
    // accept, so the dialog's result is Accepted when this button closes it.
    accept();
}

QString KQRSyncShortHelpDialog::notebookText()
{
    // One translatable string, so translators see the whole guide at once. It starts with a
    // newline, lists the prerequisites, then gives numbered steps for each direction between
    // desktop and notebook, and ends with a warning never to edit one document on both devices at
    // the same time. The text refers to its own step numbers (steps 1-6), so renumbering the steps
    // means changing those references as well.
    return tr(
        "\nSynchronisation von Werkologen mit einem Notebook\n\n"
        "Voraussetzungen:\n"
        "1. Erstellen Sie ein Benutzerkonto bei Dropbox (www.dropbox.com).\n"
        "2. Laden Sie die Dropbox-Software herunter.\n"
        "3. Installieren Sie die Dropbox-Software auf Ihrem Desktop-Computer.\n"
        "4. Installieren Sie die Dropbox-Software auf Ihrem Notebook.\n\n"
        "Synchronisation bestehender Werkologe:\n"
        "1. Öffnen Sie das Werkolog in der Quelmar-Software.\n"
        "2. Wählen Sie im Menü Datei den Punkt 'Synchronisation mit anderen Geräten'.\n"
        "3. Wählen Sie 'Für geöffnetes Werkolog Dropbox-Synchronisation einschalten'.\n"
        "4. Starten Sie die Quelmar-Software auf dem Notebook.\n"
        "5. Wählen Sie im Menü Datei den Punkt 'Synchronisation mit anderen Geräten'.\n"
        "6. Wählen Sie 'Neues Werkolog von anderem Gerät per Dropbox synchronisieren' und folgen Sie den "
        "Anweisungen.\n"
        "7. Das Werkolog steht nun auf dem Notebook zur Bearbeitung bereit und wird automatisch "
        "synchronisiert, bis Sie die Synchronisation ausschalten. Schalten Sie die Synchronisation auf "
        "beiden "
        "Geräten aus.\n"
        "8. Wiederholen Sie die Schritte 1-6 für weitere Werkologe.\n\n"
        "Synchronisation von Werkologen, die auf dem Notebook erstellt wurden:\n"
        "1. Erstellen Sie auf dem Notebook ein neues Werkolog und öffnen Sie es.\n"
        "2. Wählen Sie im Menü Datei den Punkt 'Synchronisation mit anderen Geräten'.\n"
        "3. Wählen Sie 'Für geöffnetes Werkolog Dropbox-Synchronisation einschalten'.\n"
        "4. Starten Sie die Quelmar-Software auf dem Desktop-Computer.\n"
        "5. Wählen Sie im Menü Datei den Punkt 'Synchronisation mit anderen Geräten'.\n"
        "6. Wählen Sie 'Neues Werkolog von anderem Gerät per Dropbox synchronisieren' und folgen Sie den "
        "Anweisungen.\n"
        "7. Das Werkolog steht nun auf dem Desktop-Computer zur Bearbeitung bereit und wird automatisch "
        "synchronisiert, bis Sie die Synchronisation ausschalten. Schalten Sie die Synchronisation auf "
        "beiden "
        "Geräten aus.\n"
        "8. Wiederholen Sie die Schritte 1-6 für weitere Werkologe.\n\n"
        "WARNUNG\n"
        "Stellen Sie sicher, dass ein Werkolog NIE gleichzeitig auf beiden Geräten bearbeitet wird,\n"
        "da sonst ein Konflikt auftritt.\n");
}

QString KQRSyncShortHelpDialog::mobileText()
{
    // Same layout as the notebook guide, but the mobile device needs the app instead of desktop
    // software. The first list runs to 11 steps, including downloading and uploading the file, and
    // its repeat instruction refers to steps 1-9; the second list has three steps.
    return tr(
        "\nSynchronisation von Werkologen mit einem Mobilgerät (Smartphone, Tablet-PC)\n\n"
        "Voraussetzungen:\n"
        "1. Erstellen Sie ein Benutzerkonto bei Dropbox (www.dropbox.com).\n"
        "2. Laden Sie die Dropbox-Software herunter.\n"
        "3. Installieren Sie die Dropbox-Software auf Ihrem Desktop-Computer.\n"
        "4. Installieren Sie die Dropbox-App auf Ihrem Mobilgerät.\n"
        "5. Installieren Sie die Quelmar-App auf Ihrem Mobilgerät.\n\n"
        "Synchronisation bestehender Werkologe:\n"
        "1. Öffnen Sie das Werkolog in der Quelmar-Software.\n"
        "2. Wählen Sie im Menü Datei den Punkt 'Synchronisation mit anderen Geräten'.\n"
        "3. Wählen Sie 'Für geöffnetes Werkolog Dropbox-Synchronisation einschalten'.\n"
        "4. Starten Sie die Quelmar-App auf dem Mobilgerät.\n"
        "5. Wählen Sie 'Synchronisation'.\n"
        "6. Drücken Sie die Schaltfläche 'Dropbox'.\n"
        "7. Wählen Sie die Datei aus der Dateiliste und laden Sie sie herunter.\n"
        "8. Bearbeiten Sie das Werkolog auf dem Mobilgerät.\n"
        "9. Laden Sie das Werkolog wieder hoch.\n"
        "10. Die Synchronisation auf dem Desktop-Computer erfolgt dann automatisch, bis Sie die "
        "Synchronisation ausschalten.\n"
        "11. Wiederholen Sie die Schritte 1-9 für weitere Werkologe.\n\n"
        "Synchronisation von Werkologen, die auf dem Mobilgerät erstellt wurden:\n"
        "1. Erstellen Sie das Werkolog auf dem Mobilgerät und laden Sie es über 'Synchronisation' hoch.\n"
        "2. Wählen Sie auf dem Desktop-Computer im Menü Datei den Punkt 'Synchronisation mit anderen "
        "Geräten'.\n"
        "3. Wählen Sie 'Neues Werkolog von anderem Gerät per Dropbox synchronisieren' und folgen Sie den "
        "Anweisungen.\n\n"
        "WARNUNG\n"
        "Stellen Sie sicher, dass ein Werkolog NIE gleichzeitig auf beiden Geräten bearbeitet wird,\n"
        "da sonst ein Konflikt auftritt.\n");
}
