// An image store for tests: remembers every block copy that tile drawing asks for.
#pragma once

#include <vector>

struct SheetCopy {
    int destX;
    int destY;
    int sheetX;
    int sheetY;
    bool locked = false;
    bool operator==(const SheetCopy&) const = default;
};

std::vector<SheetCopy>& recordedCopies();
