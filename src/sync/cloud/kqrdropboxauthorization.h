#pragma once

#include "sync/cloud/qdropbox.h"

#include <QObject>

class QWidget;

// Leads the user once through authorizing the program with the cloud service.
// Results: 0 authorized, 1 cancelled, 2 request token failed, 3 access refused,
// 4 access token failed otherwise.
class KQRDropboxAuthorization : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int connectDropbox(QDropbox *dropbox, QDropbox::OAuthMethod method, QWidget *parent);
    bool authorizeApplication(QDropbox *dropbox, QWidget *parent);
};
