/*
 * Declares the abstract interface shared by paged output items: prepare, count pages, draw one
 * page, and delete itself through delete_this.
 */
#pragma once

#include "printlib/manager.h"

namespace print
{
namespace output
{
class OutputItem : public PrintManager::Reference
{
public:
    explicit OutputItem(PrintManager &manager) : Reference(manager) {}

    virtual bool prepareOutput() = 0;
    virtual unsigned long getPageCount() = 0;
    virtual bool drawPage(unsigned long page) = 0;
    virtual void delete_this() = 0;
    virtual void setResetPageNumber(bool reset) { resetPageNumber_ = reset; }
    virtual bool getResetPageNumber() const { return resetPageNumber_; }
    ~OutputItem() override = default;

private:
    // Defaults to false; here it is only stored and returned.
    bool resetPageNumber_ = false;
};
} // namespace output
} // namespace print
