// The benchmarks' image store: draws nothing, but leaves a trace so that no copy request can be dropped.
#include "render/image_store.h"

namespace {
volatile unsigned copyTrace;
}

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    copyTrace = copyTrace + static_cast<unsigned>(destX ^ destY ^ sheetX ^ sheetY ^ look.index());
}
