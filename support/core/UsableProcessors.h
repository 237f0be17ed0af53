#pragma once
// How many processors this process may run on: its affinity mask (so `taskset` and cpusets
// are respected), or the machine's count where the mask cannot be read; at least 1.

#include <cstddef>

namespace v5r {

std::size_t UsableProcessors();

}  // namespace v5r
