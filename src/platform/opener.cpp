#include "platform/opener.h"

#include <QDesktopServices>

namespace {
class DesktopOpener : public Opener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

Opener *g_opener = nullptr;
} // namespace

Opener *Opener::instance()
{
    static DesktopOpener desktop;
    return g_opener ? g_opener : &desktop;
}

void Opener::setInstance(Opener *o)
{
    g_opener = o;
}

RecordingOpener::~RecordingOpener()
{
    if (Opener::instance() == this)
        Opener::setInstance(nullptr);
}
