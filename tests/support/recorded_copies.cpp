// The copies the recording image store keeps, apart from the store itself: a program whose own image store
// logs elsewhere can still use the checks that read or clear them.
#include "tests/support/recording_store.h"

std::vector<SheetCopy>& recordedCopies() {
    static std::vector<SheetCopy> copies;
    return copies;
}
