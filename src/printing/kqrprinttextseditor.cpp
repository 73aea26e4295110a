/*
 * A dialog over the print text model held by CWkTexts. On construction it restores the window
 * geometry and header states from settings, and on destruction it stores them. OK writes the model
 * to settings. Cancel, Escape and closing the window all go through reject, which asks before
 * dropping unsaved edits and then reloads the model from the defaults and the stored settings. The
 * factory-defaults button hands the reset to CWkTexts and sets the model on the view again.
 */
#include "printing/kqrprinttextseditor.h"

#include "platform/prompter.h"
#include "printing/cwktexts.h"
#include "printing/kqrprinttextmodel.h"
#include "ui_kqrprinttextseditor.h"

#include <QHeaderView>
#include <QSettings>

const QString KQRPrintTextsEditor::GeometryGroup = QStringLiteral("Geometries/PrintTexts");
const QString KQRPrintTextsEditor::GeometryKey = QStringLiteral("Geometry");
const QString KQRPrintTextsEditor::HeaderHKey = QStringLiteral("HeaderH");
const QString KQRPrintTextsEditor::HeaderVKey = QStringLiteral("HeaderV");

KQRPrintTextsEditor::KQRPrintTextsEditor(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui(std::make_unique<Ui::KQRPrintTextsEditorClass>())
{
    ui->setupUi(this);
    m_model = CWkTexts::self()->model;

    QSettings settings;
    settings.beginGroup(GeometryGroup);
    restoreGeometry(settings.value(GeometryKey).toByteArray());
    ui->tableView->setModel(m_model);
    ui->tableView->setAccessibleName(windowTitle());
    ui->tableView->horizontalHeader()->restoreState(settings.value(HeaderHKey).toByteArray());
    ui->tableView->verticalHeader()->restoreState(settings.value(HeaderVKey).toByteArray());
    ui->tableView->resizeColumnsToContents();
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
}

KQRPrintTextsEditor::~KQRPrintTextsEditor()
{
    QSettings settings;
    settings.beginGroup(GeometryGroup);
    settings.setValue(GeometryKey, saveGeometry());
    settings.setValue(HeaderHKey, ui->tableView->horizontalHeader()->saveState());
    settings.setValue(HeaderVKey, ui->tableView->verticalHeader()->saveState());
}

bool KQRPrintTextsEditor::allowClose()
{
    // Without a model, or without edits since the last read or write, the dialog closes without
    // asking.
    if (!m_model || !m_model->isModified())
        return true;
    return Prompter::question(nullptr, tr("Änderungen verwerfen"),
                              tr("Sollen die Änderungen verworfen werden?"),
                              QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void KQRPrintTextsEditor::discardChanges()
{
    if (!m_model)
        return;
    // Rebuilding from the defaults and then reading settings brings back exactly the last written
    // state.
    m_model->initSettings(CWkTexts::TextList);
    m_model->readSettings();
}

void KQRPrintTextsEditor::on_pb_factoryDefaults_clicked()
{
    CWkTexts::self()->resetModel();
    ui->tableView->setModel(m_model);
}

void KQRPrintTextsEditor::on_pushButtonOk_clicked()
{
    if (!m_model)
        return;
    // writeSettings also clears the modified flag, so a later allowClose does not ask again.
    m_model->writeSettings();
    accept();
}

void KQRPrintTextsEditor::on_pushButtonCancel_clicked()
{
    reject();
}

// Cancel, Escape and closing the window: edits not stored must not stay in force for the
// printouts.
void KQRPrintTextsEditor::reject()
{
    // If the user declines, the dialog stays open with its edits.
    if (!allowClose())
        return;
    discardChanges();
    QDialog::reject();
}
