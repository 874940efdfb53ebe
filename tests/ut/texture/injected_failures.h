// Making each runtime call of a texture creation fail in turn: the call returns that failure and
// stores nothing, unless the library has a way around it (a level that can't be locked is
// reached through a copy); either way no runtime object is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "d3d9/runtime/runtime_config.h"

constexpr uint32_t kInjectedCalls = d3d9rt::kAnyCreation | d3d9rt::kAnyLock | d3d9rt::kAnyCopy;

// How many calls of kInjectedCalls the runtime counted since Reset.
inline unsigned InjectableCallCount() {
  unsigned count = 0;
  for (uint32_t bit = 1; bit != 0 && bit <= kInjectedCalls; bit <<= 1)
    if (kInjectedCalls & bit) count += d3d9rt::CallCount(static_cast<d3d9rt::Call>(bit));
  return count;
}

// `create(&texture)` once cleanly to count its calls, then once with each of them failing with
// `injected`. At least one failure must come back: creation at least can't be worked around.
template <typename Texture, typename Create>
void ExpectEveryInjectedFailureHandled(const std::string& name, HRESULT injected, Create create) {
  const long baseline = d3d9rt::LiveObjectCount();
  d3d9rt::Reset();
  d3d9rt::SetReadOnlyLockGuard(true);
  Texture* texture = nullptr;
  ASSERT_EQ(create(&texture), S_OK) << name;
  texture->Release();
  const unsigned calls = InjectableCallCount();
  ASSERT_GT(calls, 2u) << name;

  unsigned failures = 0;
  for (unsigned nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(testing::Message() << name << ", failing call " << nth << " of " << calls);
    d3d9rt::Reset();
    d3d9rt::SetReadOnlyLockGuard(true);
    d3d9rt::InjectFailure(kInjectedCalls, nth, injected);
    texture = nullptr;
    const HRESULT hr = create(&texture);
    if (hr == S_OK) {
      ASSERT_NE(texture, nullptr);
      texture->Release();
    } else {
      ++failures;
      EXPECT_EQ(hr, injected);
      EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(d3d9rt::LiveObjectCount(), baseline);
  }
  EXPECT_GT(failures, 0u) << name;
}
