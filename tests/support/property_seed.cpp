// Property-test seeds: fixed through the environment to replay a failure, fresh otherwise.
#include "tests/support/property_seed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

unsigned propertySeed() {
    unsigned seed;
    if (const char* fixed = std::getenv("TORVIX_SEED")) {
        seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    } else {
        seed = std::random_device{}();
    }
    std::printf("TORVIX_SEED=%u (set it to replay this test)\n", seed);
    testing::Test::RecordProperty("TORVIX_SEED", std::to_string(seed));
    return seed;
}
