// Counts the heap allocations of the whole benchmark program, so a benchmark can report how many
// a frame makes in steady state (the game's pools exist to keep that at zero).
#pragma once

#include <cstdint>

namespace numivo::bench {

std::uint64_t AllocationCount();

}  // namespace numivo::bench
