#include "pty_terminal.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

#include "term/cp437.h"

namespace ta::test {

namespace {

long nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Writes all the bytes to the program, as typed or as the terminal answers.
void forward(const char* bytes, size_t length, void* user) {
  const int fd = *static_cast<int*>(user);
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

PtyTerminal::PtyTerminal(const Options& options) : options_(options) {
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* user) {
        static_cast<PtyTerminal*>(user)->answer(std::string(bytes, length));
      },
      this);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

bool PtyTerminal::start(const std::string& program) {
  return start(std::vector<std::string>{program});
}

bool PtyTerminal::startShell(const std::string& command) {
  return start(std::vector<std::string>{"/bin/sh", "-c", command});
}

void PtyTerminal::resize(int columns, int rows) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vt_, rows, columns);
  options_.columns = columns;
  options_.rows = rows;
}

bool PtyTerminal::start(const std::vector<std::string>& argv) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(options_.columns);
  size.ws_row = static_cast<unsigned short>(options_.rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The signal tests end it with SIGSEGV and SIGABRT: no core files.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("TERM", "xterm-256color", 1);
    if (options_.colorterm != nullptr)
      setenv("COLORTERM", options_.colorterm, 1);
    else
      unsetenv("COLORTERM");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return true;
}

void PtyTerminal::type(const std::string& bytes) {
  forward(bytes.data(), bytes.size(), &master_);
}

void PtyTerminal::hangUp() {
  close(master_);
  master_ = -1;
}

void PtyTerminal::pump(int timeoutMs) {
  if (master_ < 0) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return;
  }
  if (!reading_) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return;
  }
  typeLateAnswers();
  if (!lateAnswers_.empty()) {
    const long untilLate = lateAnswersAt_ - nowMs();
    if (untilLate < timeoutMs) timeoutMs = untilLate > 0 ? static_cast<int>(untilLate) : 0;
  }
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) > 0) {
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<size_t>(n));
      answerQueries();
      vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      allRead_ = true;  // EIO: no process has the terminal open any more
    }
  }
  if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
}

// libvterm knows neither the kitty keyboard query nor XTVERSION; where the
// terminal plays one that does, it answers them as that one does, before
// libvterm answers the device attributes query that follows them.
void PtyTerminal::answerQueries() {
  for (;;) {
    const size_t kittyQuery =
        options_.kitty ? output_.find("\x1b[?u", queriesAnswered_) : std::string::npos;
    const size_t versionQuery =
        options_.version != nullptr ? output_.find("\x1b[>q", queriesAnswered_) : std::string::npos;
    if (kittyQuery == std::string::npos && versionQuery == std::string::npos) return;
    std::string answer;
    if (kittyQuery < versionQuery) {
      queriesAnswered_ = kittyQuery + 4;
      answer = "\x1b[?0u";
    } else {
      queriesAnswered_ = versionQuery + 4;
      answer = std::string("\x1bP>|") + options_.version + "\x1b\\";
    }
    this->answer(answer);
  }
}

void PtyTerminal::answer(const std::string& bytes) {
  if (options_.lateAnswersMs <= 0) {
    type(bytes);
    return;
  }
  if (lateAnswers_.empty()) lateAnswersAt_ = nowMs() + options_.lateAnswersMs;
  lateAnswers_ += bytes;
}

void PtyTerminal::typeLateAnswers() {
  if (lateAnswers_.empty() || nowMs() < lateAnswersAt_) return;
  type(lateAnswers_);
  lateAnswers_.clear();
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, int deadlineMs) {
  const long end = nowMs() + deadlineMs;
  while (!condition()) {
    if (nowMs() >= end) return false;
    if (exited_) {
      pump(0);
      return condition();
    }
    pump(20);
  }
  return true;
}

bool PtyTerminal::waitForText(const std::string& text, int deadlineMs) {
  return waitFor([&] { return screenText().find(text) != std::string::npos; }, deadlineMs);
}

int PtyTerminal::waitForExit(int deadlineMs) {
  if (!waitFor([&] { return exited_; }, deadlineMs)) return -1;
  // Whatever the program wrote last is still in the pty: read on to its
  // end, which comes once no process has the terminal open any more.
  const long end = nowMs() + deadlineMs;
  while (master_ >= 0 && reading_ && !allRead_ && nowMs() < end) pump(50);
  return status_;
}

int PtyTerminal::unreadOutput() const {
  int unread = 0;
  return master_ >= 0 && ioctl(master_, FIONREAD, &unread) == 0 ? unread : -1;
}

bool PtyTerminal::programAsleep() const {
  // /proc/PID/stat: "pid (name) state ...", the name in parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.compare(name, 4, ") S ") == 0;
}

std::string PtyTerminal::row(int row) const {
  std::string text;
  for (int column = 0; column < options_.columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    char utf8[4];
    const int n = term::encodeUtf8(cell.chars[0] == 0 ? ' ' : cell.chars[0], utf8);
    text.append(utf8, static_cast<size_t>(n));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyTerminal::screenText() const {
  std::string text;
  for (int r = 1; r <= options_.rows; ++r) text += row(r) + "\n";
  return text;
}

}  // namespace ta::test
