/*
 * Counts the processors in the calling thread's affinity mask, with the hardware count as
 * fallback.
 */
#include "support/core/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace v5r {

std::size_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::size_t count = ::sched_getaffinity(0, sizeof set, &set) == 0
                                  ? static_cast<std::size_t>(CPU_COUNT(&set))
                                  : std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max<std::size_t>(count, 1);
}

}  // namespace v5r
