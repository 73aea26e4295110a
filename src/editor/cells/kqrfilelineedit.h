#pragma once

#include <QLineEdit>
#include <QString>

class QToolButton;

// The cell editor of an attached document: shows the file name and attaches, opens and
// removes the copy kept in the attachment folder beside the document file.
class KQRFileLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    KQRFileLineEdit(QWidget *parent, bool readOnly);

    // The attachment folder of a document file.
    static QString attachmentFolder(const QString &documentPath);
    // Names in cells are bare file names; anything that could point elsewhere is refused.
    static bool isBareFileName(const QString &name);
    // "<base>_<five digits>.<suffix>" for the chosen file and number.
    static QString attachmentName(const QString &chosenFile, int number);

    // The last number given, in the counter file; -1 when it cannot be read or made.
    int read_counter(const QString &path);
    void save_counter(const QString &path, int value);

    bool fileDialogOpen() const { return file_dialog_open; }
    // Files from this size on are copied piece by piece behind a progress window.
    static constexpr qint64 ProgressFrom = qint64(64) << 20;
    // The name the remove button cleared; its file is queued only when the cleared cell is
    // written back.
    QString removedName() const { return removed_name; }

    QToolButton *attachButton() const { return completer; }
    QToolButton *openButton() const { return opener; }
    QToolButton *removeButton() const { return remover; }

public slots:
    void completer_clicked();
    void opener_clicked();
    void remover_clicked();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QToolButton *makeButton(const QString &tip, const QString &icon, const QString &fallback);
    void updateButtons();
    // The attachment of the cell's name in the open document's folder; empty when there is none.
    QString attachmentPath() const;
    // Copies a chosen file to target, which it never overwrites; false when it could not be
    // copied or *cancelled by the user.
    bool copyChosen(const QString &chosen, const QString &target, bool *cancelled);

    QToolButton *completer = nullptr;
    QToolButton *opener = nullptr;
    QToolButton *remover = nullptr;
    bool file_dialog_open = false;
    QString removed_name;
};
