#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPushButton;
class QRadioButton;
class QScrollArea;

// One project logo on a tab of the logo dialog: shows the picture, inserts one from a
// file, removes it and chooses where the page head places it. accept() stores the panel
// into the open document.
class CWkProjectLogoPanel : public QWidget
{
    Q_OBJECT
public:
    // Database connection of the open document.
    static const QString ConnectionName; // "WKBDOC"
    // Limit of the stored picture's width and height in pixels.
    static const QString ImageSizeSettingsKey; // "foto/imagesize"
    static constexpr int ThumbnailSize = 240;
    static constexpr int JpegQuality = 100;

    CWkProjectLogoPanel(int logoIndex, QWidget *parent = nullptr);

    // Stores the panel in one transaction; false (rolled back, reported) on failure.
    bool accept();
    // 2 "Zentriert", 3 "Rechts", else 1 "Links".
    int alignment() const;

    bool read_1_image();
    bool read_2_image();
    bool read_image(int imageId, int align);
    void display_image();
    // Stores a picture as a new row of table image; its id, or 0 for a null picture or a failure.
    int append_new_image(const QImage &picture) const;
    // Deletes one row of table image unless a logo of the project still refers to it;
    // true at once for id 0.
    bool delete_old_image(int imageId) const;
    bool update_kqr(int imageId, int align) const;

    // JPEG has no alpha: transparent parts become white instead of undefined (black).
    static QImage flattenedOnWhite(const QImage &picture);
    static QByteArray jpegBytes(const QImage &picture);

    QScrollArea *scrollArea = nullptr;
    QPushButton *insertButton = nullptr;
    QPushButton *removeButton = nullptr;
    QRadioButton *leftButton = nullptr;
    QRadioButton *centreButton = nullptr;
    QRadioButton *rightButton = nullptr;
    QImage image;
    // Id of the shown picture as read from the document; 0 for a picture inserted here.
    int imageId = 0;
    // The alignment read from the document, reset by an insert or removal, or chosen by the user.
    int align = 0;
    // Row to delete when the panel is stored: the picture that was removed or replaced.
    int oldImageId = 0;
    int logoIndex = 0;

public slots:
    void append_clicked();
    void delete_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int resetAlign() const { return logoIndex == 0 ? 1 : 3; }
    QString imageColumn() const;
    QString alignColumn() const;
    bool readLogo(const QString &functionName);
};
