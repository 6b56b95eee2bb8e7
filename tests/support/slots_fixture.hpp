#pragma once
// Helpers for tests that run work on processor slots.

#include <chrono>
#include <functional>
#include <thread>

#include "runtime/scheduler/slots.hpp"

namespace areas::testing {

// Polls cond until it holds or a few seconds pass; tests then check cond
// themselves, so a fault shows as a failed check, not a hang.
inline bool eventually(const std::function<bool()>& cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline rt::SlotsConfig slotsOf(std::size_t count) {
  rt::SlotsConfig config;
  config.count = count;
  return config;
}

// Builds without sanitizers, where time and memory measures mean something.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace areas::testing
