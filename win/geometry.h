// Window arithmetic that needs no application object: where a dialog opens over the game.
#pragma once

#include "win/window_types.h"

// The top-left corner that centres `dialog` (only its size counts) on `window`, moved as little as needed
// to lie inside `work`. A dialog larger than `work` keeps its top-left corner inside, so its caption can be
// reached.
Point centredDialogOrigin(const Rect& dialog, const Rect& window, const Rect& work);
