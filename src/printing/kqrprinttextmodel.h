#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

// The user's wording of the print texts, one row (template, user text) per default text,
// stored per interface language in "printTexts_<language>". Rows are matched by the
// template's wording, so equal defaults share one user text.
class KQRPrintTextModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    KQRPrintTextModel(const QStringList &defaults, QObject *parent = nullptr);

    QString text(int i) const;
    void initSettings(const QStringList &defaults);
    bool readSettings();
    bool writeSettings();
    QMap<QString, QString> entries() const;
    static QMap<QString, QString> getValues();

    bool isModified() const { return m_modified; }

    // The settings group of the running interface language.
    static QString settingsGroup();
    static constexpr int StoredVersion = 3;
    static const QString GroupPattern; // "printTexts_%1"
    static const QString VersionKey;   // "version"
    static const QString ValuesKey;    // "values"
    static const QString TemplateKey;  // "centry"
    static const QString UserTextKey;  // "transEntry"

    // The placeholders (%1, %2, %10 …) of text, left to right.
    static QStringList placeholders(const QString &text);
    // True when edited carries exactly the placeholders of templ, in any order.
    static bool placeholdersMatch(const QString &templ, const QString &edited);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    using Row = QPair<QString, QString>;
    QVector<Row> m_rows;
    QStringList m_templates;
    bool m_modified = false;
};
