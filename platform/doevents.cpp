/*
 * Repainting first shows drawn pixels before any pending handler runs.
 */
#include "platform/doevents.h"

#include "platform/picturebox.h"

#include <QCoreApplication>

namespace Platform {

void DoEvents()
{
    repaintPictureBoxes();
    QCoreApplication::processEvents();
}

} // namespace Platform
