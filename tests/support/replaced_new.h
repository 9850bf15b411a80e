// The test programs' own operator new: it counts while asked to and fails once when told to.
#pragma once

#include <atomic>

namespace replacednew {

// Allocations made while `counting` is set.
extern std::atomic<long> allocations;
extern std::atomic<bool> counting;
// Set to make the next operator new fail, as starting a thread does when memory runs out.
extern std::atomic<bool> failNext;

}  // namespace replacednew
