// Definition of the image store for test programs.
#include "tests/support/recording_store.h"

#include "render/image_store.h"

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    recordedCopies().push_back({destX, destY, sheetX, sheetY, look});
}
