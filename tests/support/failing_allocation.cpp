/*
 * Replaces the non-throwing allocation operators: every call is counted and may be failed by the
 * countdown; otherwise the memory comes from the throwing operator and, when asked, is filled with
 * the float pattern.
 */
#include "tests/support/failing_allocation.h"

#include <cstddef>
#include <cstring>
#include <new>

std::atomic<long> g_failCountdown{0};
std::atomic<long> g_nothrowAllocations{0};
std::atomic<bool> g_patternNewMemory{false};

namespace {

bool AllocationFails() {
  ++g_nothrowAllocations;
  long left = g_failCountdown.load();
  while (left > 0) {
    // A lost race reloads `left` and retries, so only the call that takes the countdown from 1 to
    // 0 fails: set to 2, the first call leaves 1 and succeeds, the second fails.
    if (g_failCountdown.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

void* Patterned(void* memory, std::size_t size) {
  if (!g_patternNewMemory.load()) return memory;
  const float pattern = 0.75f;
  auto* bytes = static_cast<unsigned char*>(memory);
  // Only whole four-byte words are filled: a size of 6 leaves its last 2 bytes as they came.
  for (std::size_t i = 0; i + 4 <= size; i += 4) std::memcpy(bytes + i, &pattern, 4);
  return memory;
}

}  // namespace

// The throwing forms do the work, so that the matching deallocation operators (and a
// sanitizer's bookkeeping) see their own allocations.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (AllocationFails()) return nullptr;
  try {
    // A throw from the throwing operator becomes the null that the non-throwing form must return
    // instead.
    return Patterned(::operator new(size), size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (AllocationFails()) return nullptr;
  try {
    return Patterned(::operator new[](size), size);
  } catch (...) {
    return nullptr;
  }
}
