// The terminal front end's one clock: monotonic milliseconds, for the waits
// it decides itself (a lone ESC, an Alt + pad entry, the terminal's answers,
// a terminal that does not read). Async-signal-safe: the way out reads it
// from a fault handler too.
#pragma once
#include <stdint.h>
#include <time.h>

namespace ta::term {

// A test can let time pass at once (skip) instead of waiting for it.
class Clock {
 public:
  int64_t nowMs() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + skippedMs_;
  }
  int msSince(int64_t then) const { return static_cast<int>(nowMs() - then); }
  void skip(int ms) { skippedMs_ += ms; }

 private:
  int64_t skippedMs_ = 0;
};

}  // namespace ta::term
