/*
 * Each fixed item draws itself by handing the manager and itself to the backend of the manager's
 * adapter, and returns the backend's success flag.
 */
#include "printlib/output_items.h"

#include "printlib/backend.h"
#include "printlib/manager.h"

namespace print
{
namespace output
{
namespace fixed
{
bool FixedTextItem::drawFixedItem(PrintManager &manager)
{
    return manager.getAdapter().getBackend().drawText(&manager, this);
}

bool FixedLineItem::drawFixedItem(PrintManager &manager)
{
    return manager.getAdapter().getBackend().drawLine(&manager, this);
}

bool FixedImageItem::drawFixedItem(PrintManager &manager)
{
    return manager.getAdapter().getBackend().drawImage(&manager, this);
}
} // namespace fixed
} // namespace output
} // namespace print
