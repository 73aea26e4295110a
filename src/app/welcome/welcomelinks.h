#pragma once

#include <QUrl>

// Web addresses the welcome page opens. WERKOLOG_ENDPOINT_VIDEOCOURSE overrides the built-in one.
class WelcomeLinks
{
public:
    // The video course: a YouTube playlist page.
    static QUrl videoCourse();
};
