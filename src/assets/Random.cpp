/*
 * Scales std::rand() down by division, which keeps its high bits.
 */
#include "assets/Random.h"

#include <cstdlib>

int randomUpTo32767() {
    return std::rand() / (RAND_MAX / 32768 + 1);
}
