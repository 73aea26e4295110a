#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class KQRPrintTextsEditorClass;
}

class KQRPrintTextModel;

// "Drucktexte ändern": edits the print texts of the running interface language.
// Shows the model of CWkTexts; it does not own it.
class KQRPrintTextsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit KQRPrintTextsEditor(QWidget *parent = nullptr);
    ~KQRPrintTextsEditor() override;

    bool allowClose();

    static const QString GeometryGroup; // "Geometries/PrintTexts"
    static const QString GeometryKey;   // "Geometry"
    static const QString HeaderHKey;    // "HeaderH"
    static const QString HeaderVKey;    // "HeaderV"

public slots:
    void reject() override;
    void on_pb_factoryDefaults_clicked();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    void discardChanges();
    std::unique_ptr<Ui::KQRPrintTextsEditorClass> ui;
    KQRPrintTextModel *m_model = nullptr;
};
