// PNG encoding for the icon's largest picture, which Windows expects compressed.
#pragma once

#include "tools/asset_writers.h"

// An 8-bit straight-alpha RGBA PNG of one icon picture, deflated by zlib at its best level.
Bytes pngImage(const IconImage& image);
