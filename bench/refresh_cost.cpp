// Runs a given number of full refreshes once, for instruction counting:
// callgrind on `refresh_cost 1` and `refresh_cost 101` differ by exactly
// the cost of 100 refreshes.
#include <stdio.h>
#include <stdlib.h>

#include "refresh_workload.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? atoi(argv[1]) : 1;
  ta::sim::SimulatedPc pc;
  const ta::bench::RefreshRun run = ta::bench::runRefreshes(pc, 15, count);
  printf("%llu steps\n", static_cast<unsigned long long>(run.steps));
  return 0;
}
