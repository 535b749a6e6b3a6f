// The real typeahead binary in a pseudo-terminal (tests/support/pty), seen
// from the terminal's side. Plays the part of a terminal just far enough:
// answers the queries the program sends at start as the terminal it plays
// would (the device attributes; the kitty query and XTVERSION only when
// asked; at once or late, or not at all), and knows where a frame ends,
// since the renderer wraps every frame in synchronized output; and reads
// what the program costs from /proc.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty_process.h"

namespace ta::bench {

using Clock = std::chrono::steady_clock;

class BenchTerminal {
 public:
  // How the terminal answers the program's start-up queries.
  struct Answers {
    bool any = true;                // false: a terminal that answers none of them
    bool kitty = false;             // the kitty keyboard protocol's query, as kitty does
    const char* version = nullptr;  // XTVERSION's name and version, as "XTerm(379)"
    int lateAnswersMs = 0;          // every answer this long after the queries
  };
  BenchTerminal(const std::string& binary, int columns, int rows, const Answers& answers)
      : BenchTerminal(std::vector<std::string>{binary}, columns, rows, answers) {}
  // The program with arguments (argv[0] the program); `keepOutput`: every
  // byte kept from the first on.
  BenchTerminal(const std::vector<std::string>& argv, int columns, int rows, const Answers& answers,
                bool keepOutput = false);
  BenchTerminal(const std::string& binary, int columns, int rows, bool kitty = false)
      : BenchTerminal(binary, columns, rows, Answers{true, kitty, nullptr, 0}) {}
  BenchTerminal(const BenchTerminal&) = delete;
  BenchTerminal& operator=(const BenchTerminal&) = delete;

  // When the child was started, just before exec.
  Clock::time_point started() const { return process_.started(); }
  pid_t pid() const { return process_.pid(); }

  // Everything the program has written so far (kept whole only if asked).
  void keepOutput(bool keep) { keepOutput_ = keep; }
  const std::string& output() const { return output_; }
  uint64_t bytesRead() const { return bytesRead_; }
  uint64_t framesEnded() const { return markers_[kFrameEnd].count; }

  // Control sequences the program writes, counted over the whole run, with
  // the stream offset just past the last of each.
  enum Marker {
    kFrameEnd,     // end of synchronized output: a frame is complete
    kEnterScreen,  // alternate screen on
    kLeaveScreen,  // alternate screen off
    kHideCursor,
    kShowCursor,
    kKittyPush,    // keyboard protocol flags pushed
    kKittyPop,     // and popped
    kDeviceQuery,  // primary device attributes asked for
    kMarkers
  };
  struct MarkerSeen {
    uint64_t count = 0;
    uint64_t lastEnd = 0;
  };
  const MarkerSeen& seen(Marker m) const { return markers_[m]; }

  // Reads what there is, waiting at most timeoutMs for the first byte.
  // Returns false once the program has closed the terminal (it ended).
  bool pump(int timeoutMs);
  // Waits until the number of ended frames exceeds `frames`; false on
  // timeout or end of the program.
  bool waitForFrameAfter(uint64_t frames, int timeoutMs);
  // Reads the program's output until the terminal has answered `answers`
  // device attributes queries: the start's, and, where the program turns a
  // better key reporting on, the one behind the bytes that do it, from
  // whose answer on the program reads keys the new way. False on timeout
  // or end of the program.
  bool waitForDeviceAnswers(uint64_t answers, int timeoutMs);
  // Reads the program's output until the program has caught up with what
  // was typed: it has read every byte of it, sleeps (in poll: it is
  // single-threaded and sleeps nowhere else) and has nothing more written.
  // False on timeout or end of the program.
  bool waitUntilCaughtUp(int timeoutMs);

  // Writes all of it, reading meanwhile so the program never blocks on
  // its own output. Returns false if the program ended first.
  bool type(const std::string& bytes) { return process_.type(bytes); }

  // Waits for the program to end, giving the answers still on their way
  // meanwhile; the wait status, or -1 on timeout.
  int waitForExit(int timeoutMs);
  bool exited() { return process_.exited(); }

  // The terminal's modes as the slave side has them now, and as they were
  // before the program started.
  termios slaveModes() const { return process_.slaveModes(); }
  const termios& initialModes() const { return process_.initialModes(); }

  // From /proc: resident memory in KiB, CPU time in seconds (scheduler
  // run time, exact to the nanosecond) and user + system ticks.
  long residentKiB() const { return statusKiB("VmRSS:"); }
  // Of which anonymous (heap, stack) and file-backed (the program's code
  // and libraries, as far as it has run them).
  long anonymousKiB() const { return statusKiB("RssAnon:"); }
  long fileBackedKiB() const { return statusKiB("RssFile:"); }
  double cpuSeconds() const;
  double cpuSecondsFromTicks() const;
  // The write calls the program has made (syscw of /proc/PID/io).
  long writeCalls() const;

 private:
  void consume(const char* bytes, size_t n);
  long statusKiB(const char* field) const;

  ta::test::PtyProcess process_;
  bool keepOutput_ = false;
  std::string output_;
  std::string tail_;  // the last few bytes, for markers cut between reads
  uint64_t bytesRead_ = 0;
  MarkerSeen markers_[kMarkers];
  Answers answers_;
  uint64_t deviceQueriesAnswered_ = 0;  // answers sent or on their way
  uint64_t deviceAnswersGiven_ = 0;     // ... of which sent
  std::string lateAnswer_;              // waiting until answerDue_
  Clock::time_point answerDue_;
};

}  // namespace ta::bench
