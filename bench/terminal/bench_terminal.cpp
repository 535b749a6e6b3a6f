#include "bench_terminal.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ta::bench {

namespace {

constexpr const char* kMarkerBytes[BenchTerminal::kMarkers] = {
    "\x1b[?2026l", "\x1b[?1049h", "\x1b[?1049l", "\x1b[?25l",
    "\x1b[?25h",   "\x1b[>15u",   "\x1b[<u",     "\x1b[c",
};
// A VT220-class answer, as xterm gives it.
constexpr char kDeviceAnswer[] = "\x1b[?62;22c";
constexpr char kKittyAnswer[] = "\x1b[?0u";

int msLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

BenchTerminal::BenchTerminal(const std::vector<std::string>& argv, int columns, int rows,
                             const Answers& answers, bool keepOutput)
    : process_([this](const char* bytes, size_t n) { consume(bytes, n); }),
      keepOutput_(keepOutput),
      answers_(answers) {
  if (!process_.start(argv, {columns, rows, nullptr}))
    throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(errno));
}

long BenchTerminal::writeCalls() const {
  std::ifstream io("/proc/" + std::to_string(process_.pid()) + "/io");
  std::string name;
  long value = -1;
  while (io >> name >> value)
    if (name == "syscw:") return value;
  return -1;
}

void BenchTerminal::consume(const char* bytes, size_t n) {
  // Markers may be cut between two reads: look at the end of the last read
  // and this one together, counting only those that end in this one.
  std::string window = tail_;
  window.append(bytes, n);
  const uint64_t windowStart = bytesRead_ - tail_.size();
  bytesRead_ += n;
  if (keepOutput_) output_.append(bytes, n);
  for (int m = 0; m < kMarkers; ++m) {
    const size_t length = strlen(kMarkerBytes[m]);
    for (size_t at = window.find(kMarkerBytes[m]); at != std::string::npos;
         at = window.find(kMarkerBytes[m], at + 1)) {
      if (at + length <= tail_.size()) continue;  // seen with the last read
      markers_[m].count++;
      markers_[m].lastEnd = windowStart + at + length;
    }
  }
  // Every device attributes query is answered: the first one together with
  // the queries before it, in their order (kitty's, XTVERSION, the device
  // attributes), later ones (behind the bytes that turn a key reporting on)
  // alone.
  for (; answers_.any && deviceQueriesAnswered_ < markers_[kDeviceQuery].count;
       ++deviceQueriesAnswered_) {
    std::string answer;
    if (deviceQueriesAnswered_ == 0) {
      if (answers_.kitty) answer += kKittyAnswer;
      if (answers_.version != nullptr)
        answer += std::string("\x1bP>|") + answers_.version + "\x1b\\";
    }
    answer += kDeviceAnswer;
    if (answers_.lateAnswersMs > 0) {
      if (lateAnswer_.empty())
        answerDue_ = Clock::now() + std::chrono::milliseconds(answers_.lateAnswersMs);
      lateAnswer_ += answer;
    } else {
      process_.reply(answer);
      ++deviceAnswersGiven_;
    }
  }
  const size_t keep = 16;
  tail_ = window.size() > keep ? window.substr(window.size() - keep) : window;
}

bool BenchTerminal::pump(int timeoutMs) {
  if (!lateAnswer_.empty()) {
    if (Clock::now() >= answerDue_) {
      process_.reply(lateAnswer_);
      for (size_t at = lateAnswer_.find(kDeviceAnswer); at != std::string::npos;
           at = lateAnswer_.find(kDeviceAnswer, at + 1))
        ++deviceAnswersGiven_;
      lateAnswer_.clear();
    } else {
      timeoutMs = std::min(timeoutMs, msLeft(answerDue_) + 1);
    }
  }
  return process_.pump(timeoutMs);
}

int BenchTerminal::waitForExit(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!lateAnswer_.empty() && !process_.exited()) {
    const int left = msLeft(deadline);
    if (left == 0) return -1;
    pump(left < 50 ? left : 50);
  }
  return process_.waitForExit(msLeft(deadline));
}

bool BenchTerminal::waitForDeviceAnswers(uint64_t answers, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (deviceAnswersGiven_ < answers) {
    const int left = msLeft(deadline);
    if (left == 0 || !pump(left < 50 ? left : 50)) return false;
  }
  return true;
}

bool BenchTerminal::waitForFrameAfter(uint64_t frames, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (framesEnded() <= frames) {
    const int left = msLeft(deadline);
    if (left == 0) return false;
    const uint64_t before = bytesRead_;
    pump(left < 50 ? left : 50);
    // Nothing came for a while: has the program ended?
    if (bytesRead_ == before && waitForExit(0) != -1) return framesEnded() > frames;
  }
  return true;
}

bool BenchTerminal::waitUntilCaughtUp(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!pump(0)) return false;
    // In this order: once all is read and the program sleeps, what it
    // wrote before it slept is in the master already.
    if (process_.unreadInput() == 0 && process_.asleep() && process_.unreadOutput() == 0)
      return true;
    if (Clock::now() >= deadline) return false;
    pump(5);
  }
}

long BenchTerminal::statusKiB(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
  std::string line;
  const size_t length = strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0) return strtol(line.c_str() + length, nullptr, 10);
  return -1;
}

double BenchTerminal::cpuSeconds() const {
  // The kernel's own clock of the process's CPU time, to the nanosecond;
  // the tick counts in /proc/<pid>/stat only resolve 10 ms.
  clockid_t clock;
  timespec t = {};
  if (clock_getcpuclockid(pid(), &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double BenchTerminal::cpuSecondsFromTicks() const {
  std::ifstream stat("/proc/" + std::to_string(pid()) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name in parentheses; utime and stime are the
  // 14th and 15th fields of the line.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace ta::bench
