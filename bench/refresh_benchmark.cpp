// Time of one full refresh of the live display on the simulated PC, and the
// platform calls it makes.
#include <benchmark/benchmark.h>

#include "refresh_workload.h"

namespace {

void BM_FullRefresh(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  constexpr int kRefreshes = 100;
  uint64_t stepsPerRefresh = 0;
  for (auto _ : state) {
    ta::sim::SimulatedPc base;
    const uint64_t setup = ta::bench::runRefreshes(base, keys, 0).steps;
    ta::sim::SimulatedPc pc;
    const uint64_t all = ta::bench::runRefreshes(pc, keys, kRefreshes).steps;
    stepsPerRefresh = (all - setup) / kRefreshes;
  }
  state.SetItemsProcessed(state.iterations() * kRefreshes);
  state.counters["platform_calls_per_refresh"] = static_cast<double>(stepsPerRefresh);
}
BENCHMARK(BM_FullRefresh)->Arg(0)->Arg(3)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
