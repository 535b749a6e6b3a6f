// The real binary in an 80x25 pseudo-terminal: start-up (exec to the first
// complete frame, per way the terminal answers the start-up queries), idle
// cost (CPU over 10 s with nothing typed) and key-to-frame latency (one key
// written to the master until the frame that shows it has been read back
// whole), median and 99th percentile over 1,000 keys, with F1 between
// bursts so the buffer never stays full.
//
// usage: terminal_benchmarks <typeahead binary> [--quick]
// With TA_BENCH_TRACE set, every key slower than 1 ms is listed on stderr.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_terminal.h"
#include "figures.h"

using namespace ta::bench;

namespace {

constexpr char kF1[] = "\x1bOP";
constexpr char kF3[] = "\x1bOR";
constexpr int kFrameTimeoutMs = 5000;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

[[noreturn]] void die(const char* what) {
  fprintf(stderr, "terminal_benchmarks: %s\n", what);
  exit(1);
}

bool quits(BenchTerminal& t) {
  t.type(kF3);
  const int status = t.waitForExit(kFrameTimeoutMs);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A terminal that never answers holds F3 until the time for answers is over
// (five seconds from the start), so that no answer reaches the next reader;
// such a run ends by SIGTERM instead, which the program must die of.
bool terminates(BenchTerminal& t) {
  kill(t.pid(), SIGTERM);
  const int status = t.waitForExit(kFrameTimeoutMs);
  return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

// Exec to the end of the first complete frame, per way a terminal answers
// the start-up queries. The frame does not depend on the answers, so it
// need not wait for them.
void firstFrame(const std::string& binary, int runs) {
  struct Profile {
    const char* name;
    BenchTerminal::Answers answers;
  };
  const Profile profiles[] = {
      {"xterm", {true, false, "XTerm(379)", 0}},
      {"kitty", {true, true, "kitty(0.26.5)", 0}},
      {"no answers", {false, false, nullptr, 0}},
      {"xterm, answers 50 ms late", {true, false, "XTerm(379)", 50}},
      {"xterm, answers 100 ms late", {true, false, "XTerm(379)", 100}},
  };
  for (const Profile& profile : profiles) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      BenchTerminal t(binary, 80, 25, profile.answers);
      if (!t.waitForFrameAfter(0, kFrameTimeoutMs)) die("no first frame");
      ms.push_back(msBetween(t.started(), Clock::now()));
      if (profile.answers.any ? !quits(t) : !terminates(t))
        die("F3 (SIGTERM where nothing answers) did not end the program as it should");
    }
    const double median = percentile(ms, 0.5);
    printf("first frame, %s, over %d runs: median %.2f ms, fastest %.2f ms, slowest %.2f ms\n",
           profile.name, runs, median, percentile(ms, 0.0), percentile(ms, 1.0));
    printFigure(std::string("start-up: first frame, ") + profile.name,
                formatted("%.2f ms median", median), "<= 5 ms", median <= 5.0,
                formatted("%.1f ms over", median - 5.0));
  }
}

void idleAndLatency(const std::string& binary, int idleSeconds, int keys) {
  BenchTerminal t(binary, 80, 25);
  if (!t.waitForFrameAfter(0, kFrameTimeoutMs)) die("no first frame");
  if (!t.waitUntilCaughtUp(kFrameTimeoutMs)) die("not idle after the first frame");

  // Idle: nothing typed, the terminal read as it would be.
  const double cpu0 = t.cpuSeconds(), ticks0 = t.cpuSecondsFromTicks();
  const uint64_t bytes0 = t.bytesRead();
  const Clock::time_point end = Clock::now() + std::chrono::seconds(idleSeconds);
  while (Clock::now() < end)
    t.pump(static_cast<int>(
               std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) +
           1);
  const double cpu = t.cpuSeconds() - cpu0, ticks = t.cpuSecondsFromTicks() - ticks0;
  printf(
      "idle %d s: %.6f s CPU (user + system; %.2f s by the 10 ms ticks), %llu bytes written; "
      "%.6f s CPU since exec\n",
      idleSeconds, cpu, ticks, static_cast<unsigned long long>(t.bytesRead() - bytes0),
      t.cpuSeconds());
  printFigure("idle: CPU over " + std::to_string(idleSeconds) + " s", formatted("%.6f s", cpu),
              "<= 0.01 s", cpu <= 0.01, formatted("%.4f s over", cpu - 0.01));

  // Latency: bursts of 14 keys, then F1 empties the buffer (not timed).
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(keys));
  for (int i = 0; i < keys; ++i) {
    if (i > 0 && i % 14 == 0) {
      const uint64_t frames = t.framesEnded();
      t.type(kF1);
      if (!t.waitForFrameAfter(frames, kFrameTimeoutMs)) die("no frame after F1");
      if (!t.waitUntilCaughtUp(kFrameTimeoutMs)) die("not idle after F1");
    }
    const uint64_t frames = t.framesEnded();
    const Clock::time_point t0 = Clock::now();
    t.type(std::string(1, letters[i % (sizeof letters - 1)]));
    if (!t.waitForFrameAfter(frames, kFrameTimeoutMs)) die("no frame after a key");
    ms.push_back(msBetween(t0, Clock::now()));
    if (getenv("TA_BENCH_TRACE") != nullptr && ms.back() > 1.0)
      fprintf(stderr, "slow key %d (burst position %d): %.3f ms\n", i, i % 14, ms.back());
  }
  // The first key after each F1 separately: it meets a program that has just
  // drawn a whole fresh screen.
  std::vector<double> first, rest;
  for (size_t i = 0; i < ms.size(); ++i) (i % 14 == 0 ? first : rest).push_back(ms[i]);
  printf(
      "first key of a burst: median %.3f ms, slowest %.3f ms; the others: median %.3f ms, "
      "99th percentile %.3f ms\n",
      percentile(first, 0.5), percentile(first, 1.0), percentile(rest, 0.5),
      percentile(rest, 0.99));
  const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
  printf("key to frame over %d keys: median %.3f ms, 99th percentile %.3f ms, slowest %.3f ms\n",
         keys, median, p99, percentile(ms, 1.0));
  printFigure("latency: key to frame, median", formatted("%.3f ms", median), "< 1 ms", median < 1.0,
              formatted("%.3f ms over", median - 1.0));
  printMeasured("latency: key to frame, 99th percentile", formatted("%.3f ms", p99));
  if (!quits(t)) die("F3 did not end the program with status 0");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("usage: terminal_benchmarks <typeahead binary> [--quick]");
  const std::string binary = argv[1];
  const bool quick = argc > 2 && strcmp(argv[2], "--quick") == 0;
  firstFrame(binary, quick ? 5 : 20);
  idleAndLatency(binary, quick ? 2 : 10, quick ? 200 : 1000);
  return 0;
}
