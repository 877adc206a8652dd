#pragma once
// The clocks the benchmarks measure with.

#include <chrono>
#include <ctime>

namespace fenrola::bench {

// CPU seconds of the calling thread: the machine may be busy with other work.
inline double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall seconds since `start`.
inline double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace fenrola::bench
