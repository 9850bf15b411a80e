// An image store for tests: remembers every block copy that tile drawing asks for.
#pragma once

#include <vector>

#include "render/tile_looks.h"

struct SheetCopy {
    int destX;
    int destY;
    int sheetX;
    int sheetY;
    TileLook look = {};
    bool operator==(const SheetCopy&) const = default;
};

std::vector<SheetCopy>& recordedCopies();
