#pragma once

#include <QObject>
#include <QStringList>

class KQRPrintTextModel;

// The 88 numbered texts that printouts put on paper. Printouts ask text(n) and get the
// user's wording for the interface language, or the built-in default.
class CWkTexts : public QObject
{
    Q_OBJECT
public:
    static CWkTexts *self();

    QString text(int id) const;
    // Every user text back to its default, in memory only.
    void resetModel();

    static constexpr int Count = 88;
    static QStringList TextList;
    KQRPrintTextModel *model = nullptr;

private:
    CWkTexts();
};
