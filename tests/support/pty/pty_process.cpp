#include "pty_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace ta::test {

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool PtyProcess::start(const std::vector<std::string>& argv, const Options& options) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // Cooked modes, as a shell leaves a terminal.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  tcgetattr(slave_, &initialModes_);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("TERM", "xterm-256color", 1);
    if (options.colorterm != nullptr)
      setenv("COLORTERM", options.colorterm, 1);
    else
      unsetenv("COLORTERM");
    execv(args[0], args.data());
    _exit(127);
  }
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  return true;
}

bool PtyProcess::pump(int timeoutMs) {
  if (closed_) return false;
  if (master_ < 0) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return false;
  }
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    closed_ = true;
    return false;
  }
}

bool PtyProcess::type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (master_ < 0) return false;
    // Straight in while the terminal takes it; a key costs one write.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (exited()) return false;
    struct pollfd p = {master_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    if (p.revents & POLLIN) pump(0);
  }
  return true;
}

void PtyProcess::reply(const std::string& bytes) {
  if (master_ < 0) return;
  const ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
  (void)ignored;
}

void PtyProcess::resize(int columns, int rows) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::holdOutput(bool held) {
  tcflow(slave_, held ? TCOOFF : TCOON);
}

void PtyProcess::hangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtyProcess::exited() {
  if (exited_) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  exited_ = true;
  status_ = status;
  return true;
}

int PtyProcess::waitForExit(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!exited()) {
    if (Clock::now() >= deadline) return -1;
    pump(5);
  }
  // What it wrote last may still be on its way to the master: the end of
  // it is when the master reads as closed, once our own copy of the slave
  // is closed too.
  if (slave_ >= 0) {
    close(slave_);
    slave_ = -1;
  }
  for (;;) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (!pump(left <= 0 ? 0 : left < 50 ? left : 50) || left <= 0) break;
  }
  return status_;
}

int PtyProcess::unreadOutput() const {
  int unread = 0;
  return master_ >= 0 && ioctl(master_, FIONREAD, &unread) == 0 ? unread : -1;
}

int PtyProcess::unreadInput() const {
  int unread = 0;
  return slave_ >= 0 && ioctl(slave_, FIONREAD, &unread) == 0 ? unread : -1;
}

bool PtyProcess::asleep() const {
  // /proc/PID/stat: "pid (name) state ...", the name in parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.compare(name, 4, ") S ") == 0;
}

long PtyProcess::sleeps() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

termios PtyProcess::slaveModes() const {
  termios t = {};
  tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
  return t;
}

void PtyProcess::setSlaveModes(const termios& modes) {
  tcsetattr(slave_ >= 0 ? slave_ : master_, TCSANOW, &modes);
}

}  // namespace ta::test
