// The shell as the game runs it, for counting allocations and for timing: quiet fakes of every seam but
// sound.
#pragma once

#include "win/window_types.h"

namespace quietshell {

// The one window; the fakes answer for it and move it as a 96-DPI system would.
extern const WindowHandle kWindow;
// The monitor's work area; the largest board needs more than the 1920 x 1040 it starts as.
extern Rect work;

}  // namespace quietshell
