// Memory that runs out on request. The library allocates through the non-throwing allocation
// operators; a test program that links test_failing_allocation replaces them with ones that
// count their calls, fail the nth one from the moment g_failCountdown is set to n, and can hand
// out memory filled with a pattern (the float 0.75 in every word), as a reused heap block might
// be. One program per such test: the replacement holds for the whole process.
#pragma once

#include <atomic>

// 0: no failure armed; n: the nth non-throwing allocation from now on fails (the countdown is
// then 0, so a countdown still above 0 afterwards says the nth allocation never came).
extern std::atomic<long> g_failCountdown;
// Non-throwing allocations made so far; tests reset it to count those of one call.
extern std::atomic<long> g_nothrowAllocations;
// New memory is filled with the pattern while this is set.
extern std::atomic<bool> g_patternNewMemory;
