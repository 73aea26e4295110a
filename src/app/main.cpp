#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Werkolog"));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
