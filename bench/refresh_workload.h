// A full refresh of the live display on the simulated PC, repeated, without
// the polling loop around it: what one tail movement costs.
#pragma once
#include <stdint.h>

#include "sim/simulated_pc.h"

namespace ta::bench {

struct RefreshRun {
  uint64_t steps;  // platform calls, each a step boundary
};

// Runs the start-up's screen set-up and frame, one snapshot, then `count`
// refreshes of a buffer holding `keys` keystrokes.
RefreshRun runRefreshes(sim::SimulatedPc& pc, int keys, int count);

}  // namespace ta::bench
