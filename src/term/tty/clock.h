// The terminal front end's one clock: monotonic milliseconds, for the waits
// it decides itself (a lone ESC, an Alt + pad entry, the terminal's answers,
// a terminal that does not read). Async-signal-safe: the way out reads it
// from a fault handler too.
#pragma once
#include <stdint.h>
#include <time.h>

namespace ta::term {

// Whoever measures waits is given the clock to measure them by, so a test
// can give one that lets time pass at once instead of waiting for it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowMs() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
  int msSince(int64_t then) const { return static_cast<int>(nowMs() - then); }
};

}  // namespace ta::term
