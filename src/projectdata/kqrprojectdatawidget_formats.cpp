/*
 * Builds and runs the tab that sets the two output formats for companies: a person-related format
 * with four fields and a company-related format with three. Each field is a combo box whose index
 * picks a field, and the last two fields of each format have a "put in brackets" check box. The
 * values live in static KQRCompanyFormat setters and getters, not in the widgets. Widget changes
 * write those values and refresh a read-only example line made by formatExample. createFormatTab
 * must run before connectFormatTab and setFormatWidgets, since both index into the box lists and
 * check box pointers it fills. The save and restore methods move the same values to and from
 * QSettings.
 */
#include "projectdata/kqrprojectdatawidget.h"

#include "document/kqrcompanyformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

using F = KQRCompanyFormat;

// Group in QSettings that holds the saved field choices and bracket flags of both formats.
const QString KQRProjectDataWidget::CompanyOutputFormatSettingsGroup = QStringLiteral("CompanyOutputFormats");

// Entry i is the sample value of combo index i: index 0, "- leer -", maps to an empty string, and
// 1 to 11 follow the labels in createFormatTab.
const QStringList &KQRProjectDataWidget::exampleCompany()
{
    static const QStringList company = {QString(),
                                        tr("Architekt"),
                                        tr("Karl"),
                                        tr("Mustermann"),
                                        tr("Mustermann & Söhne"),
                                        tr("Musterstraße. 99"),
                                        tr("12345"),
                                        tr("Musterstadt"),
                                        tr("Tel. 0123-45678"),
                                        tr("Fax 0123-456789"),
                                        tr("Mobil 0178-7654321"),
                                        tr("karl@mustermann-soehne.de")};
    return company;
}

// Joins the chosen sample values with two spaces, skips fields set to 0, and treats the last two
// fields as the bracketed pair. fields must hold at least two entries, since the last two are read
// by position. Example with fields {4, 7, 8}, first false and last true: "Mustermann & Söhne
// Musterstadt  (Tel. 0123-45678)". With both flags true, the pair shares one bracket:
// "(Musterstadt,  Tel. 0123-45678)".
QString KQRProjectDataWidget::formatExample(const QList<int> &fields, bool firstInBrackets,
                                            bool lastInBrackets)
{
    const QStringList &company = exampleCompany();
    auto value = [&](int index) { return company.value(index); };
    const int n = fields.size();
    QString text;
    bool open = false;
    // Every field except the last two is plain text and never bracketed.
    for (int i = 0; i < n - 2; ++i) {
        if (fields.at(i) == 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1String("  ");
        text += value(fields.at(i));
    }
    const int first = fields.at(n - 2);
    const int last = fields.at(n - 1);
    // When only the first of the pair is bracketed, its bracket closes right away; when both are,
    // it stays open for the last field.
    if (first != 0) {
        if (!text.isEmpty())
            text += QLatin1String("  ");
        if (firstInBrackets) {
            text += QLatin1Char('(');
            open = true;
        }
        text += value(first);
        if (firstInBrackets && !lastInBrackets) {
            text += QLatin1Char(')');
            open = false;
        }
    }
    // Inside an open bracket the two values are separated by a comma; otherwise only by spaces.
    if (last != 0) {
        if (!text.isEmpty())
            text += open ? QLatin1String(",  ") : QLatin1String("  ");
        if (lastInBrackets && !open)
            text += QLatin1Char('(');
        text += value(last);
        if (lastInBrackets)
            text += QLatin1Char(')');
    } else if (open) {
        // A bracket opened for the first field but with no last field to follow is closed here.
        text += QLatin1Char(')');
    }
    return text;
}

// The label list order fixes what each combo index means; it must stay aligned with exampleCompany
// and the field indices KQRCompanyFormat stores.
QWidget *KQRProjectDataWidget::createFormatTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_companyformat"));
    QStringList labels = {tr("- leer -"), tr("Typ") + QLatin1Char('/') + tr("Gewerk"),
                          tr("Vorname"),  tr("Nachname"),
                          tr("Firma"),    tr("Straße"),
                          tr("PLZ"),      tr("Stadt"),
                          tr("Telefon"),  tr("Fax"),
                          tr("Handy"),    tr("E-Mail")};
    const QString inBrackets = tr("Dieses Feld in Klammern setzen");
    const QIcon defaultsIcon(
        QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-standardeinstellungen.png"));

    // Builds one format group: one labelled combo per field, bracket check boxes on the last two
    // rows, an example line and a defaults button. It also stores the widgets in the member lists
    // and pointers the other methods use.
    auto makeGroup = [&](int format, int count, const QString &title, const char *groupName) {
        auto *group = new QGroupBox(title);
        group->setObjectName(QLatin1String(groupName));
        auto *grid = new QGridLayout(group);
        int row = 0;
        if (format == 2) {
            // The long first sentence on two lines, so the dialog need not be as wide as it.
            auto *label = new QLabel(inTwoLines(tr("Das personenbezogene Format findet Verwendung in allen "
                                                   "Tabellen, in denen ein Vorgang direkt einer Person")) +
                                     QLatin1Char('\n') + tr("und nicht nur einer Firma zugeordnet wird."));
            label->setObjectName(QStringLiteral("label_8"));
            grid->addWidget(label, row++, 0, 1, 3);
        }
        // Boxes are appended in field order, so list position i is field i+1.
        QList<QComboBox *> &boxes = format == 1 ? format1Boxes : format2Boxes;
        for (int i = 1; i <= count; ++i) {
            auto *box = new QComboBox;
            box->setObjectName(QStringLiteral("cbxFormat%1Field%2").arg(format).arg(i));
            box->addItems(labels);
            if (i == 2)
                box->setMinimumWidth(200);
            if (format == 2)
                box->setToolTip(
                    i < 4 ? tr("Wählen Sie Feld %1 des personenbezogenen Formats.\n Wählen Sie '- leer "
                               "-', um dieses Feld nicht auszugeben.")
                                .arg(i)
                          : tr("Wählen Sie Feld 4 des personenbezogenen Formats.\nDieses Feld wird in "
                               "Klammern ausgegeben.\nWählen Sie '- leer -', um dieses Feld nicht "
                               "auszugeben."));
            auto *label = new QLabel(tr("Text %1:").arg(i));
            label->setObjectName(QStringLiteral("lblFormat%1Field%2").arg(format).arg(i));
            label->setBuddy(box);
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            boxes << box;
            // True for the last two rows: fields 2 and 3 of format 1, and fields 3 and 4 of format
            // 2.
            if (i >= count - 1) {
                auto *check = new QCheckBox(inBrackets);
                check->setObjectName(QStringLiteral("chbxFormat%1Field%2InBrackets").arg(format).arg(i));
                // Named as shown, with the field it belongs to.
                check->setAccessibleName(tr("Text %1: %2").arg(i).arg(inBrackets));
                grid->addWidget(check, row, 2);
                // Each check box goes into its own member pointer, which connectFormatTab,
                // setFormatWidgets and the defaults handlers use.
                if (format == 1)
                    (i == 2 ? chbxFormat1Field2InBrackets : chbxFormat1Field3InBrackets) = check;
                else
                    (i == 3 ? chbxFormat2Field3InBrackets : chbxFormat2Field4InBrackets) = check;
            }
            ++row;
        }
        auto *example = new QLineEdit;
        example->setObjectName(QStringLiteral("ldtFormat%1Example").arg(format));
        example->setReadOnly(true);
        auto *exampleLabel = new QLabel(tr("Beispiel:"));
        exampleLabel->setObjectName(QStringLiteral("lblFormat%1Example").arg(format));
        exampleLabel->setBuddy(example);
        grid->addWidget(exampleLabel, row, 0);
        grid->addWidget(example, row++, 1, 1, 2);
        (format == 1 ? ldtFormat1Example : ldtFormat2Example) = example;
        auto *defaults = new QPushButton(defaultsIcon, tr("Auf Werkseinstellungen zurücksetzen"));
        // The object name follows the on_<name>_clicked pattern of the defaults slots below.
        defaults->setObjectName(QStringLiteral("pbFormat%1Defaults").arg(format));
        grid->addWidget(defaults, row, 1, 1, 2, Qt::AlignLeft);
        grid->setColumnStretch(1, 1);
        return group;
    };

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(makeGroup(2, 4, tr("Personenbezogenes Ausgabeformat"), "groupBox_11"));
    layout->addWidget(makeGroup(1, 3, tr("Firmenbezogenes Ausgabeformat"), "groupBox_12"));
    layout->addStretch();
    return tab;
}

// For each combo box and check box, a change calls the matching static setter and then rebuilds
// that format's example. The setter arrays line up with the box lists by position.
void KQRProjectDataWidget::connectFormatTab()
{
    using Setter = void (*)(int);
    const Setter setters1[] = {F::setCompanyOutputFormat1FieldIdx1, F::setCompanyOutputFormat1FieldIdx2,
                               F::setCompanyOutputFormat1FieldIdx3};
    const Setter setters2[] = {F::setCompanyOutputFormat2FieldIdx1, F::setCompanyOutputFormat2FieldIdx2,
                               F::setCompanyOutputFormat2FieldIdx3, F::setCompanyOutputFormat2FieldIdx4};
    for (int i = 0; i < 3; ++i) {
        const Setter set = setters1[i];
        // The setter is captured by value, so each lambda keeps the one for its own box after the
        // loop moves on.
        connect(format1Boxes.at(i), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, set](int v) {
                    set(v);
                    updateFormat1Example();
                });
    }
    for (int i = 0; i < 4; ++i) {
        const Setter set = setters2[i];
        connect(format2Boxes.at(i), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, set](int v) {
                    set(v);
                    updateFormat2Example();
                });
    }
    using BoolSetter = void (*)(bool);
    const QList<QPair<QCheckBox *, BoolSetter>> checks1 = {
        {chbxFormat1Field2InBrackets, F::setCompanyOutputFormat1Field2InBrackets},
        {chbxFormat1Field3InBrackets, F::setCompanyOutputFormat1Field3InBrackets}};
    const QList<QPair<QCheckBox *, BoolSetter>> checks2 = {
        {chbxFormat2Field3InBrackets, F::setCompanyOutputFormat2Field3InBrackets},
        {chbxFormat2Field4InBrackets, F::setCompanyOutputFormat2Field4InBrackets}};
    for (const auto &c : checks1) {
        const BoolSetter set = c.second;
        // Any non-zero state counts as checked.
        connect(c.first, &QCheckBox::stateChanged, this, [this, set](int state) {
            set(state != 0);
            updateFormat1Example();
        });
    }
    for (const auto &c : checks2) {
        const BoolSetter set = c.second;
        connect(c.first, &QCheckBox::stateChanged, this, [this, set](int state) {
            set(state != 0);
            updateFormat2Example();
        });
    }
}

// Copies the current static values into the widgets, then rebuilds both examples once by hand,
// since blocked signals won't do it.
void KQRProjectDataWidget::setFormatWidgets()
{
    const int values1[] = {F::companyOutputFormat1FieldIdx1(), F::companyOutputFormat1FieldIdx2(),
                           F::companyOutputFormat1FieldIdx3()};
    const int values2[] = {F::companyOutputFormat2FieldIdx1(), F::companyOutputFormat2FieldIdx2(),
                           F::companyOutputFormat2FieldIdx3(), F::companyOutputFormat2FieldIdx4()};
    // The values are already in force; setting the widgets must not write them again.
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(format1Boxes.at(i));
        // A stored index outside the combo's range is clamped to its first or last item rather
        // than left unselected.
        format1Boxes.at(i)->setCurrentIndex(qBound(0, values1[i], format1Boxes.at(i)->count() - 1));
    }
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(format2Boxes.at(i));
        format2Boxes.at(i)->setCurrentIndex(qBound(0, values2[i], format2Boxes.at(i)->count() - 1));
    }
    const QList<QPair<QCheckBox *, bool>> checks = {
        {chbxFormat1Field2InBrackets, F::companyOutputFormat1Field2InBrackets()},
        {chbxFormat1Field3InBrackets, F::companyOutputFormat1Field3InBrackets()},
        {chbxFormat2Field3InBrackets, F::companyOutputFormat2Field3InBrackets()},
        {chbxFormat2Field4InBrackets, F::companyOutputFormat2Field4InBrackets()}};
    for (const auto &c : checks) {
        const QSignalBlocker block(c.first);
        c.first->setChecked(c.second);
    }
    updateFormat1Example();
    updateFormat2Example();
}

void KQRProjectDataWidget::updateFormat1Example()
{
    ldtFormat1Example->setText(
        formatExample({F::companyOutputFormat1FieldIdx1(), F::companyOutputFormat1FieldIdx2(),
                       F::companyOutputFormat1FieldIdx3()},
                      F::companyOutputFormat1Field2InBrackets(), F::companyOutputFormat1Field3InBrackets()));
}

void KQRProjectDataWidget::updateFormat2Example()
{
    ldtFormat2Example->setText(
        formatExample({F::companyOutputFormat2FieldIdx1(), F::companyOutputFormat2FieldIdx2(),
                       F::companyOutputFormat2FieldIdx3(), F::companyOutputFormat2FieldIdx4()},
                      F::companyOutputFormat2Field3InBrackets(), F::companyOutputFormat2Field4InBrackets()));
}

// Signals are not blocked here, so each change goes through the connected setters and updates the
// example, as if the user had picked the defaults.
void KQRProjectDataWidget::on_pbFormat1Defaults_clicked()
{
    format1Boxes.at(0)->setCurrentIndex(F::CompanyOutputFormat1FieldIdx1DefaultValue);
    format1Boxes.at(1)->setCurrentIndex(F::CompanyOutputFormat1FieldIdx2DefaultValue);
    format1Boxes.at(2)->setCurrentIndex(F::CompanyOutputFormat1FieldIdx3DefaultValue);
    // These two bracket defaults match the fallbacks used in restoreCompanyOutputFormat1Settings.
    chbxFormat1Field2InBrackets->setChecked(false);
    chbxFormat1Field3InBrackets->setChecked(true);
}

void KQRProjectDataWidget::on_pbFormat2Defaults_clicked()
{
    format2Boxes.at(0)->setCurrentIndex(F::CompanyOutputFormat2FieldIdx1DefaultValue);
    format2Boxes.at(1)->setCurrentIndex(F::CompanyOutputFormat2FieldIdx2DefaultValue);
    format2Boxes.at(2)->setCurrentIndex(F::CompanyOutputFormat2FieldIdx3DefaultValue);
    format2Boxes.at(3)->setCurrentIndex(F::CompanyOutputFormat2FieldIdx4DefaultValue);
    chbxFormat2Field3InBrackets->setChecked(false);
    chbxFormat2Field4InBrackets->setChecked(true);
}

// Field choices are saved as field names from getCompanyFieldByIndex, not as combo indices;
// restore turns them back into indices.
void KQRProjectDataWidget::saveCompanyOutputFormat1Settings()
{
    QSettings settings;
    settings.beginGroup(CompanyOutputFormatSettingsGroup);
    settings.setValue(F::Format1Field1SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat1FieldIdx1()));
    settings.setValue(F::Format1Field2SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat1FieldIdx2()));
    settings.setValue(F::Format1Field3SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat1FieldIdx3()));
    settings.setValue(F::Format1Field2InBracketsSettingsKey, F::companyOutputFormat1Field2InBrackets());
    settings.setValue(F::Format1Field3InBracketsSettingsKey, F::companyOutputFormat1Field3InBrackets());
}

// Same as the format 1 save, with four fields and the bracket flags of fields 3 and 4.
void KQRProjectDataWidget::saveCompanyOutputFormat2Settings()
{
    QSettings settings;
    settings.beginGroup(CompanyOutputFormatSettingsGroup);
    settings.setValue(F::Format2Field1SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat2FieldIdx1()));
    settings.setValue(F::Format2Field2SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat2FieldIdx2()));
    settings.setValue(F::Format2Field3SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat2FieldIdx3()));
    settings.setValue(F::Format2Field4SettingsKey,
                      F::getCompanyFieldByIndex(F::companyOutputFormat2FieldIdx4()));
    settings.setValue(F::Format2Field3InBracketsSettingsKey, F::companyOutputFormat2Field3InBrackets());
    settings.setValue(F::Format2Field4InBracketsSettingsKey, F::companyOutputFormat2Field4InBrackets());
}

namespace
{
// A missing key falls back to the default index, which is turned into a field name and back so
// that both paths go through getListIdxByCompanyField.
int readField(QSettings &settings, const QString &key, int defaultIndex)
{
    return F::getListIdxByCompanyField(
        settings.value(key, F::getCompanyFieldByIndex(defaultIndex)).toString());
}
} // namespace

// Loads the saved format 1 into the static values only; setFormatWidgets has to run afterwards to
// show them.
void KQRProjectDataWidget::restoreCompanyOutputFormat1Settings()
{
    QSettings settings;
    settings.beginGroup(CompanyOutputFormatSettingsGroup);
    F::setCompanyOutputFormat1FieldIdx1(
        readField(settings, F::Format1Field1SettingsKey, F::CompanyOutputFormat1FieldIdx1DefaultValue));
    F::setCompanyOutputFormat1FieldIdx2(
        readField(settings, F::Format1Field2SettingsKey, F::CompanyOutputFormat1FieldIdx2DefaultValue));
    F::setCompanyOutputFormat1FieldIdx3(
        readField(settings, F::Format1Field3SettingsKey, F::CompanyOutputFormat1FieldIdx3DefaultValue));
    // The fallbacks, false and true, are the same bracket defaults the defaults button sets.
    F::setCompanyOutputFormat1Field2InBrackets(
        settings.value(F::Format1Field2InBracketsSettingsKey, false).toBool());
    F::setCompanyOutputFormat1Field3InBrackets(
        settings.value(F::Format1Field3InBracketsSettingsKey, true).toBool());
}

// Same as the format 1 restore, with four fields and the bracket flags of fields 3 and 4.
void KQRProjectDataWidget::restoreCompanyOutputFormat2Settings()
{
    QSettings settings;
    settings.beginGroup(CompanyOutputFormatSettingsGroup);
    F::setCompanyOutputFormat2FieldIdx1(
        readField(settings, F::Format2Field1SettingsKey, F::CompanyOutputFormat2FieldIdx1DefaultValue));
    F::setCompanyOutputFormat2FieldIdx2(
        readField(settings, F::Format2Field2SettingsKey, F::CompanyOutputFormat2FieldIdx2DefaultValue));
    F::setCompanyOutputFormat2FieldIdx3(
        readField(settings, F::Format2Field3SettingsKey, F::CompanyOutputFormat2FieldIdx3DefaultValue));
    F::setCompanyOutputFormat2FieldIdx4(
        readField(settings, F::Format2Field4SettingsKey, F::CompanyOutputFormat2FieldIdx4DefaultValue));
    F::setCompanyOutputFormat2Field3InBrackets(
        settings.value(F::Format2Field3InBracketsSettingsKey, false).toBool());
    F::setCompanyOutputFormat2Field4InBrackets(
        settings.value(F::Format2Field4InBracketsSettingsKey, true).toBool());
}
