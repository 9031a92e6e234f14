#include "platform/doevents.h"

#include "platform/picturebox.h"

#include <QCoreApplication>

namespace Platform {

void DoEvents()
{
    updatePictureBoxes();
    QCoreApplication::processEvents();
}

} // namespace Platform
