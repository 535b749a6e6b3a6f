// The stress run: the real binary in an 80x25 pseudo-terminal takes a stream
// of random terminal input at full speed (see stress_input.h), then F3.
// Passes when the program did not crash or end early, its anonymous memory
// (heap and stacks) at the end is what it was after the first thousand
// bytes, it left the terminal as it found it, and it exited with status 0.
// File-backed pages are reported, not compared: they are the program's own
// code and libraries, paged in (with the kernel's fault-around) as paths
// first run, bounded by the files' size, so their growth is no leak.
//
// usage: stress_run <typeahead binary> [--bytes N] [--seed S] [--rss-slack KIB] [--kitty]
// --kitty plays a terminal with the kitty keyboard protocol, so the stream
// is read as keys going down and up.
// --rss-slack allows the anonymous memory at the end to exceed the warm-up figure by
// that much (buffers that reach their full size only under a long stream
// are no leak; the bounded CTest run allows for them); -1 only reports it,
// for sanitizer builds, whose quarantine of freed memory grows by design.
// Exit status 0 when every check passed, 1 when one failed.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>

#include "bench_terminal.h"
#include "stress_input.h"

using namespace ta::bench;

namespace {

constexpr char kF3[] = "\x1bOR";
constexpr size_t kWarmUpBytes = 1000;
// Only a program that hangs comes near these, even on a loaded machine
// under the sanitizers.
constexpr int kFirstFrameTimeoutMs = 30'000;
constexpr int kExitTimeoutMs = 30'000;
constexpr int kCatchUpTimeoutMs = 60'000;

int failures = 0;

void check(bool ok, const std::string& what) {
  printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr,
            "usage: stress_run <typeahead binary> [--bytes N] [--seed S] [--rss-slack KIB] "
            "[--kitty]\n");
    return 2;
  }
  size_t length = 1'000'000;
  uint32_t seed = 1;
  long rssSlackKiB = 0;
  bool kitty = false;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--kitty") == 0) {
      kitty = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (strcmp(argv[i], "--bytes") == 0) length = strtoull(argv[i + 1], nullptr, 10);
    if (strcmp(argv[i], "--rss-slack") == 0) rssSlackKiB = strtol(argv[i + 1], nullptr, 10);
    if (strcmp(argv[i], "--seed") == 0)
      seed = static_cast<uint32_t>(strtoul(argv[i + 1], nullptr, 10));
    ++i;
  }
  if (length < kWarmUpBytes) length = kWarmUpBytes;

  const StressInput in = makeStressInput(length, seed, kitty);
  printf("input: %zu bytes (seed %u%s), %u keys decoded, %u F1, %u F4, %u F2 or F3\n",
         in.bytes.size(), seed, kitty ? ", as the kitty protocol reads it" : "", in.keys, in.f1,
         in.f4, in.f2OrF3);
  check(in.f2OrF3 == 0, "the input holds no F2 or F3");

  BenchTerminal t(argv[1], 80, 25, kitty);
  if (!t.waitForFrameAfter(0, kFirstFrameTimeoutMs)) {
    check(false, "the program drew its first frame");
    return 1;
  }
  // The stream is made for the way the program reads keys once the
  // terminal's answers have turned the kitty protocol on.
  if (kitty && !t.waitForDeviceAnswers(2, kFirstFrameTimeoutMs)) {
    check(false, "the program turned the kitty protocol on");
    return 1;
  }
  const Clock::time_point start = Clock::now();
  const bool warmedUp = t.type(in.bytes.substr(0, kWarmUpBytes));
  // Memory is compared once the program has done with what it was given.
  check(t.waitUntilCaughtUp(kCatchUpTimeoutMs),
        "the program caught up with the first " + std::to_string(kWarmUpBytes) + " bytes");
  const long anonAfterWarmUp = t.anonymousKiB();
  // The rest in slices, noting the resident memory after each: a leak
  // shows as growth that goes on, a buffer warming up as a step that stops.
  bool typedAll = warmedUp;
  auto memory = [&] {
    char text[64];
    snprintf(text, sizeof text, "%ld (%ld+%ld)", t.residentKiB(), t.anonymousKiB(),
             t.fileBackedKiB());
    return std::string(text);
  };
  std::string profile = memory();
  for (size_t at = kWarmUpBytes; typedAll && at < in.bytes.size();) {
    const size_t slice = at < 10'000 ? 10'000 - at : at < 100'000 ? 90'000 : 100'000;
    typedAll = t.type(in.bytes.substr(at, slice));
    at += slice;
    profile += ' ';
    profile += memory();
  }
  check(t.waitUntilCaughtUp(kCatchUpTimeoutMs), "the program caught up with all of the input");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long anonAtEnd = t.anonymousKiB();
  printf("typed in %.2f s (%.0f bytes/s); the program wrote %llu bytes, %llu frames\n", seconds,
         static_cast<double>(in.bytes.size()) / seconds,
         static_cast<unsigned long long>(t.bytesRead()),
         static_cast<unsigned long long>(t.framesEnded()));
  printf(
      "resident memory in KiB (anonymous + file-backed) after 1k, 10k, 100k bytes and every "
      "100k after:\n  %s\n  at the end %s\n",
      profile.c_str(), memory().c_str());
  check(typedAll && !t.exited(), "the program took all of the input and was still running");
  check(rssSlackKiB < 0 ||
            (anonAfterWarmUp > 0 && anonAtEnd >= 0 && anonAtEnd <= anonAfterWarmUp + rssSlackKiB),
        "anonymous memory " + std::to_string(anonAfterWarmUp) + " KiB after the first " +
            std::to_string(kWarmUpBytes) + " bytes, " + std::to_string(anonAtEnd) +
            " KiB at the end" +
            (rssSlackKiB > 0   ? " (" + std::to_string(rssSlackKiB) + " KiB allowed)"
             : rssSlackKiB < 0 ? " (not checked)"
                               : ""));

  t.type(kF3);
  const int status = t.waitForExit(kExitTimeoutMs);
  if (status == -1) {
    check(false, "F3 ended the program");
    return 1;
  }
  if (WIFSIGNALED(status))
    check(false, std::string("ended by signal ") + strsignal(WTERMSIG(status)));
  check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));

  const BenchTerminal::MarkerSeen& frame = t.seen(BenchTerminal::kFrameEnd);
  const BenchTerminal::MarkerSeen& enter = t.seen(BenchTerminal::kEnterScreen);
  const BenchTerminal::MarkerSeen& leave = t.seen(BenchTerminal::kLeaveScreen);
  const BenchTerminal::MarkerSeen& show = t.seen(BenchTerminal::kShowCursor);
  const BenchTerminal::MarkerSeen& hide = t.seen(BenchTerminal::kHideCursor);
  const BenchTerminal::MarkerSeen& push = t.seen(BenchTerminal::kKittyPush);
  const BenchTerminal::MarkerSeen& pop = t.seen(BenchTerminal::kKittyPop);
  check(sameModes(t.slaveModes(), t.initialModes()), "terminal modes restored");
  check(enter.count == leave.count && leave.lastEnd > frame.lastEnd,
        "alternate screen left after the last frame");
  check(show.lastEnd > hide.lastEnd, "cursor shown again");
  check(push.count == pop.count && (push.count == 0 || pop.lastEnd > push.lastEnd),
        "keyboard protocol flags popped as often as pushed (" + std::to_string(push.count) + ")");
  printf("%s\n", failures == 0 ? "stress run passed" : "stress run FAILED");
  return failures == 0 ? 0 : 1;
}
