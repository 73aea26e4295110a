#pragma once

#include <QString>

#include <functional>

class QIODevice;

// A PDF is written under a temporary name beside its target and renamed onto the target only
// when the run has finished: a cancelled, failed or killed run leaves an earlier file of that
// name as it was and no half file under the name. Temporary files of killed runs are removed
// by the next run for the same target.
class CWkPdfFile
{
public:
    CWkPdfFile() = default;
    ~CWkPdfFile();
    CWkPdfFile(const CWkPdfFile &) = delete;
    CWkPdfFile &operator=(const CWkPdfFile &) = delete;

    // Creates the temporary file for target; false with *error set when the folder takes none.
    bool start(const QString &target, QString *error);
    // The file the run writes into.
    QString writingPath() const { return m_temporary; }
    QString target() const { return m_target; }
    bool isStarted() const { return m_fd >= 0; }
    // After the run's painter has ended: a whole PDF is flushed to disk and takes the target's
    // name. Anything else is discarded and false returned with *error set.
    bool commit(QString *error);
    // Removes the temporary file; the target stays as it was.
    void discard();
    // Replaces the run's file by what write makes of it, given the file as written so far
    // (mapped) and a new temporary file to write into; the first loses its name before the
    // second is made, so there is never more than one. False with *error set when write fails
    // (the run's file is then discarded).
    bool rewrite(const std::function<bool(const char *data, qint64 size, QIODevice *out)> &write,
                 QString *error);

    // Whether the bytes end a PDF (its end-of-file marker), so a truncated file is never taken.
    static bool isWholePdf(const QString &path);

private:
    QString m_target;
    QString m_temporary;
    int m_fd = -1;
};
