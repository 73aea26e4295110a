/*
 * Declares the interface PrintManager uses to measure and draw, and its Qt implementation. The
 * manager reaches the backend only through PrintAdapter::getBackend. It calls initialize when
 * constructed and terminate when destroyed. It brackets preparation and each drawn page with
 * printingInitialize and printingTerminate, and it fetches the page size and prepares each
 * registered font in between. PrintQTAdapter holds one PrintQTBackend by value, so the backend
 * lives as long as the adapter, and replacePaintdev points that same backend at another paint
 * device.
 */
#pragma once

#include "printlib/helper_font.h"
#include "printlib/helper_position.h"
#include "printlib/output_items.h"
#include "printlib/print_string.h"

#include <QFont>
#include <QRect>

#include <map>
#include <memory>

class QPaintDevice;
class QPainter;

namespace print
{
class PrintManager;

namespace backend
{
// Results come back through reference parameters, with the bool reporting success; PrintManager
// passes itself as the first argument of each call that takes one.
class BackendInterface
{
public:
    virtual bool initialize(PrintManager *manager) = 0;
    virtual bool terminate(PrintManager *manager) = 0;
    virtual bool printingInitialize(PrintManager *manager) = 0;
    virtual bool printingTerminate(PrintManager *manager) = 0;
    virtual helper::flags::UNIT getPrintUnit(PrintManager *manager) = 0;
    virtual bool getPageSize(PrintManager *manager, helper::Scale &width, helper::Scale &height) = 0;
    virtual bool prepareFont(PrintManager *manager, const helper::Font &font) = 0;
    virtual bool getLineCharacterCount(PrintManager *manager, const print::string &font,
                                       const print::string &text, const helper::Scale &width,
                                       long &count) = 0;
    virtual bool getTextWidth(PrintManager *manager, const print::string &font, const print::string &text,
                              helper::Scale &width) = 0;
    virtual bool getFontHeight(PrintManager *manager, const print::string &font, helper::Scale &height) = 0;
    virtual bool drawText(PrintManager *manager, const output::fixed::FixedTextItem *item) = 0;
    virtual bool getImageSize(PrintManager *manager, const output::common::ImageItem *item,
                              helper::Scale &width, helper::Scale &height) = 0;
    virtual bool drawImage(PrintManager *manager, const output::fixed::FixedImageItem *item) = 0;
    virtual bool drawLine(PrintManager *manager, const output::fixed::FixedLineItem *item) = 0;
    virtual void resetViewport(int value) = 0;

protected:
    // Protected and non-virtual, so a backend cannot be deleted through this interface; its owner
    // destroys it as its concrete type, as PrintQTAdapter does by holding it by value.
    ~BackendInterface() = default;
};

// Paints on any paint device in hundredths of a millimetre on an A4 page.
class PrintQTBackend : public BackendInterface
{
public:
    // A4 in hundredths of a millimetre: 210 mm is 21000 and 297 mm is 29700, the same unit
    // getPrintUnit reports.
    static constexpr long PageWidth = 21000;
    static constexpr long PageHeight = 29700;

    explicit PrintQTBackend(QPaintDevice *device);
    // Has no inline body: destroying painter_ needs QPainter as a complete type, and this header
    // only forward-declares it.
    ~PrintQTBackend();

    bool initialize(PrintManager *manager) override;
    bool terminate(PrintManager *manager) override;
    // This backend does no per-job setup, so both brackets succeed and the manager's preparation
    // or drawing fails only on its other steps.
    bool printingInitialize(PrintManager *) override { return true; }
    bool printingTerminate(PrintManager *) override { return true; }
    // PrintManager reads this once in its constructor, so every convert2PrintUnit result with this
    // backend is in hundredths of a millimetre.
    helper::flags::UNIT getPrintUnit(PrintManager *) override { return helper::flags::UNIT_HIMETRIC; }
    bool getPageSize(PrintManager *manager, helper::Scale &width, helper::Scale &height) override;
    bool prepareFont(PrintManager *manager, const helper::Font &font) override;
    bool getLineCharacterCount(PrintManager *manager, const print::string &font, const print::string &text,
                               const helper::Scale &width, long &count) override;
    bool getTextWidth(PrintManager *manager, const print::string &font, const print::string &text,
                      helper::Scale &width) override;
    bool getFontHeight(PrintManager *manager, const print::string &font, helper::Scale &height) override;
    bool drawText(PrintManager *manager, const output::fixed::FixedTextItem *item) override;
    bool getImageSize(PrintManager *manager, const output::common::ImageItem *item, helper::Scale &width,
                      helper::Scale &height) override;
    bool drawImage(PrintManager *manager, const output::fixed::FixedImageItem *item) override;
    bool drawLine(PrintManager *manager, const output::fixed::FixedLineItem *item) override;
    void resetViewport(int) override {}

    void replacePaintdev(QPaintDevice *device);
    void convert2PrintUnit(PrintManager *manager, const helper::Position &pos, QRect &rect) const;
    // The rectangle an image of that pixel size is drawn into, before the offset.
    static QRect imageTarget(const PrintManager &manager, const output::fixed::FixedImageItem &item,
                             const QSize &pixels);
    const QFont *cachedFont(const print::string &name) const;

private:
    struct CachedFont {
        QFont font;
        int height; // measured once, as every line and measurement needs it
    };

    const CachedFont *findFont(const print::string &name) const;
    QRect deviceRect(PrintManager *manager, const helper::Position &pos) const;
    QPoint offset(PrintManager *manager) const;
    int measure(const CachedFont &font, const QString &text);

    QPaintDevice *device_;
    std::unique_ptr<QPainter> painter_;
    // Keyed by font name, the same kind of name that text items and the measuring methods pass as
    // their font argument.
    std::map<print::string, CachedFont> fonts_;
};
} // namespace backend

namespace adapter
{
class PrintAdapter
{
public:
    // PrintManager keeps a reference to the adapter and calls getBackend in both its constructor
    // and its destructor, so the adapter must outlive any manager built on it.
    virtual backend::BackendInterface &getBackend() = 0;

protected:
    ~PrintAdapter() = default;
};

class PrintQTAdapter : public PrintAdapter
{
public:
    // The device pointer goes straight to the owned backend; replacePaintdev later swaps it
    // without rebuilding the adapter.
    explicit PrintQTAdapter(QPaintDevice *device) : backend_(device) {}
    backend::BackendInterface &getBackend() override { return backend_; }
    void replacePaintdev(QPaintDevice *device) { backend_.replacePaintdev(device); }

private:
    backend::PrintQTBackend backend_;
};
} // namespace adapter
} // namespace print
