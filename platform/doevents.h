// Letting pending events run from inside a handler.
#pragma once

namespace Platform {

// Asks the picture boxes to repaint what was drawn into them, then handles
// every pending event (any handler of the window may run inside) and returns.
void DoEvents();

} // namespace Platform
