// Letting pending events run from inside a handler.
#pragma once

namespace Controls {

// Repaints what was drawn into the picture boxes, then handles every pending
// event (any handler of the window may run inside) and returns.
void DoEvents();

} // namespace Controls
