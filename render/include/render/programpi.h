// The program's own value of pi.
#pragma once

namespace Render {

// 3.1415, the value of pi in the program's angle conversions (the light's
// direction from the latitude and longitude sliders) and in its texture
// lookup (u from the arcsine of the hit point's x). It is deliberately not
// std::numbers::pi: every image the program has drawn was drawn with it, and
// a truer value would move pixels of every image.
inline constexpr double ProgramPi = 3.1415;

} // namespace Render
