// Time of one full refresh of the live display on the simulated PC, and the
// platform calls it makes. Each iteration runs the set-up alone and the
// set-up with 100 refreshes, and counts only the difference.
#include <benchmark/benchmark.h>

#include <chrono>

#include "refresh_workload.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_FullRefresh(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  constexpr int kRefreshes = 100;
  uint64_t stepsPerRefresh = 0;
  for (auto _ : state) {
    ta::sim::SimulatedPc base;
    const Clock::time_point t0 = Clock::now();
    const uint64_t setup = ta::bench::runRefreshes(base, keys, 0).steps;
    const Clock::time_point t1 = Clock::now();
    ta::sim::SimulatedPc pc;
    const Clock::time_point t2 = Clock::now();
    const uint64_t all = ta::bench::runRefreshes(pc, keys, kRefreshes).steps;
    const Clock::time_point t3 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>((t3 - t2) - (t1 - t0)).count());
    stepsPerRefresh = (all - setup) / kRefreshes;
  }
  state.SetItemsProcessed(state.iterations() * kRefreshes);
  state.counters["time_per_refresh"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRefreshes,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["platform_calls_per_refresh"] = static_cast<double>(stepsPerRefresh);
}
BENCHMARK(BM_FullRefresh)->Arg(0)->Arg(3)->Arg(15)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
