/*
 * Repaints picture boxes, then lets every pending event run.
 */
#include "controls/doevents.h"

#include "controls/picturebox.h"

#include <QCoreApplication>

namespace Controls {

void DoEvents()
{
    repaintPictureBoxes();
    QCoreApplication::processEvents();
}

} // namespace Controls
