#include "pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ta::bench {

namespace {

constexpr const char* kMarkerBytes[PtyTerminal::kMarkers] = {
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

PtyTerminal::PtyTerminal(const std::string& binary, int columns, int rows, const Answers& answers)
    : answers_(answers) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // Cooked modes, as a shell leaves a terminal.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + strerror(errno));
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  tcgetattr(slave_, &initialModes_);
  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The slave stays open here too: its modes can be read after the end,
  // and the master never sees a hang-up while the program starts.
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtyTerminal::consume(const char* bytes, size_t n) {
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
  if (!answeredDeviceAttributes_ && markers_[kDeviceQuery].count > 0 && answers_.any) {
    answeredDeviceAttributes_ = true;
    // In the order of the queries: kitty's, XTVERSION, the device attributes.
    std::string answer = answers_.kitty ? kKittyAnswer : "";
    if (answers_.version != nullptr) answer += std::string("\x1bP>|") + answers_.version + "\x1b\\";
    answer += kDeviceAnswer;
    if (answers_.lateAnswersMs > 0) {
      lateAnswer_ = answer;
      answerDue_ = Clock::now() + std::chrono::milliseconds(answers_.lateAnswersMs);
    } else {
      const ssize_t ignored = ::write(master_, answer.data(), answer.size());
      (void)ignored;
    }
  }
  const size_t keep = 16;
  tail_ = window.size() > keep ? window.substr(window.size() - keep) : window;
}

bool PtyTerminal::pump(int timeoutMs) {
  if (closed_) return false;
  if (!lateAnswer_.empty()) {
    if (Clock::now() >= answerDue_) {
      const ssize_t ignored = ::write(master_, lateAnswer_.data(), lateAnswer_.size());
      (void)ignored;
      lateAnswer_.clear();
    } else {
      timeoutMs = std::min(timeoutMs, msLeft(answerDue_) + 1);
    }
  }
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      consume(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    closed_ = true;  // EIO: the last program holding the slave is gone
    return false;
  }
}

bool PtyTerminal::waitForFrameAfter(uint64_t frames, int timeoutMs) {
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

bool PtyTerminal::waitUntilCaughtUp(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!pump(0)) return false;
    // In this order: once all is read and the program sleeps, what it
    // wrote before it slept is in the master already.
    int unread = -1;
    if (ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0 && asleep()) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 0) == 0) return true;
    }
    if (Clock::now() >= deadline) return false;
    pump(5);
  }
}

bool PtyTerminal::asleep() const {
  // /proc/PID/stat: "pid (name) state ...", the name in parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.compare(name, 4, ") S ") == 0;
}

bool PtyTerminal::type(const std::string& bytes) {
  size_t done = 0;
  char buffer[65536];
  while (done < bytes.size()) {
    // Straight in while the terminal takes it; a key costs one write.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (waitForExit(0) != -1) return false;
    struct pollfd p = {master_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    if (p.revents & POLLIN) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) consume(buffer, static_cast<size_t>(got));
    }
  }
  return true;
}

int PtyTerminal::waitForExit(int timeoutMs) {
  if (exited_) return status_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
      // What it wrote last is still in the master.
      pump(0);
      return status_;
    }
    if (Clock::now() >= deadline) return -1;
    pump(5);
  }
}

termios PtyTerminal::slaveModes() const {
  termios t = {};
  tcgetattr(slave_, &t);
  return t;
}

long PtyTerminal::statusKiB(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const size_t length = strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0) return strtol(line.c_str() + length, nullptr, 10);
  return -1;
}

double PtyTerminal::cpuSeconds() const {
  // The kernel's own clock of the process's CPU time, to the nanosecond;
  // the tick counts in /proc/<pid>/stat only resolve 10 ms.
  clockid_t clock;
  timespec t = {};
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double PtyTerminal::cpuSecondsFromTicks() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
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
