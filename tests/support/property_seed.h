// The seed of a property test, printed so that any failure can be replayed.
#pragma once

// TORVIX_SEED when set, otherwise fresh.
unsigned propertySeed();
