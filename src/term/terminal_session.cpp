#include "term/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace ta::term {

namespace {

constexpr int kIn = STDIN_FILENO;

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l";
// Ends a frame the terminal may still be holding, resets the colours, shows
// the cursor, leaves the alternate screen.
constexpr char kLeaveScreen[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
// The kitty protocol's flags, the terminal's name and version (XTVERSION),
// and the primary device attributes, which every terminal answers last.
constexpr char kQueries[] = "\x1b[?u\x1b[>q\x1b[c";
// Cancels an escape sequence a cut-short write left half sent.
constexpr char kCancel[] = "\x18";

// How long the way out waits for a terminal that does not read.
constexpr int kRestoreWaitMs = 500;
// How often a program sent to the background looks whether it is back.
constexpr int kForegroundCheckMs = 200;

// Signals whose default action ends the program, sent from outside: they end
// it through the main loop, which restores the terminal first.
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                                SIGUSR2, SIGALRM, SIGPOLL, SIGPROF,   SIGVTALRM,
                                SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGPIPE};
// Faults, which the program cannot go on after: the terminal is restored in
// the handler.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Shared with the signal handlers, so plain globals of the async-safe kind.
struct termios gSaved;
volatile sig_atomic_t gSavedValid = 0;
volatile sig_atomic_t gRawInput = 0;       // our termios is set
volatile sig_atomic_t gScreenEntered = 0;  // the alternate screen and what goes with it
volatile sig_atomic_t gKeysOn = 0;         // the key reporting asked for is on
volatile sig_atomic_t gLeftForStop = 0;    // a SIGTSTP of ours gave the terminal back
volatile sig_atomic_t gCutShort = 0;       // a write stopped in the middle
volatile sig_atomic_t gTerminate = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gResumed = 0;
volatile sig_atomic_t gResized = 0;
int gOut = STDOUT_FILENO;
int gWakePipe[2] = {-1, -1};
// The bytes that turn the key reporting on and off again; the way out reads
// them from the fault handler too, so they are copied here once.
constexpr size_t kMaxModeBytes = 64;
char gKeysOnBytes[kMaxModeBytes];
char gKeysOffBytes[kMaxModeBytes];
size_t gKeysOnLength = 0;
size_t gKeysOffLength = 0;

// The self-pipe: a signal that lands just before poll() still wakes it.
void wake() {
  const int saved = errno;
  const ssize_t ignored = ::write(gWakePipe[1], "", 1);
  (void)ignored;
  errno = saved;
}

void onQuit(int signo) {
  gTerminate = signo;
  wake();
}
void onStop(int) {
  gSuspend = 1;
  wake();
}
void onContinue(int) {
  gResumed = 1;
  wake();
}
void onResize(int) {
  gResized = 1;
  wake();
}

void drainWakePipe() {
  char drain[64];
  while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
  }
}

int msSince(const timespec& then) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - then.tv_sec) * 1000 +
                          (now.tv_nsec - then.tv_nsec) / 1000000);
}

enum class Written : uint8_t { kAll, kCutShort, kGone };
// Which pending signals cut a write short.
enum class Heeding : uint8_t { kNone, kTerminate, kTerminateOrStop };

bool heeded(Heeding heeding) {
  if (heeding == Heeding::kNone) return false;
  return gTerminate != 0 || (heeding == Heeding::kTerminateOrStop && gSuspend != 0);
}

// Every write to the terminal. Waits while the terminal does not take more,
// at most deadlineMs in all (< 0: no limit), and gives up early on a pending
// signal it heeds. Only async-signal-safe calls, so the fault handler can
// use it too.
Written writeAll(const char* bytes, size_t length, int deadlineMs, Heeding heeding) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (length > 0) {
    if (heeded(heeding)) {
      gCutShort = 1;
      return Written::kCutShort;
    }
    const ssize_t n = ::write(gOut, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int timeout = -1;
      if (deadlineMs >= 0) {
        timeout = deadlineMs - msSince(start);
        if (timeout <= 0) {
          gCutShort = 1;
          return Written::kCutShort;
        }
      }
      // The wake pipe catches a signal that lands between the check above
      // and the wait; the flags it stands for stay set for the main loop.
      struct pollfd p[2] = {{gOut, POLLOUT, 0}, {gWakePipe[0], POLLIN, 0}};
      poll(p, heeding == Heeding::kNone ? 1 : 2, timeout);
      if (p[1].revents & POLLIN) drainWakePipe();
      if (p[0].revents & (POLLERR | POLLHUP)) return Written::kGone;
      continue;
    }
    return Written::kGone;
  }
  return Written::kAll;
}

bool inForeground() {
  return tcgetpgrp(kIn) == getpgrp();
}

void setRawInput() {
  if (!gSavedValid) return;
  struct termios raw = gSaved;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(kIn, TCSANOW, &raw);
  gRawInput = 1;
}

// The one way back to the user's terminal: the key reporting as it was
// (the kitty flags popped while still on the alternate screen they belong
// to), the normal screen and the cursor back, then the saved modes.
// Bounded, so a terminal that does not read cannot hold it up.
void restoreTerminal() {
  if (gScreenEntered) {
    if (gCutShort) writeAll(kCancel, sizeof kCancel - 1, kRestoreWaitMs, Heeding::kNone);
    if (gKeysOn) writeAll(gKeysOffBytes, gKeysOffLength, kRestoreWaitMs, Heeding::kNone);
    writeAll(kLeaveScreen, sizeof kLeaveScreen - 1, kRestoreWaitMs, Heeding::kNone);
    gScreenEntered = 0;
    gKeysOn = 0;
    gCutShort = 0;
  }
  if (gRawInput && gSavedValid) tcsetattr(kIn, TCSANOW, &gSaved);
  gRawInput = 0;
}

// A fault: the terminal first, then the default action (a core dump), since
// the signal stays blocked until the handler returns.
void onFatal(int signo) {
  restoreTerminal();
  signal(signo, SIG_DFL);
  raise(signo);
}

void install(int signo, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signo, &action, nullptr);
}

template <typename Each>
void forEachQuitSignal(Each each) {
  for (int s : kQuitSignals) each(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

// The signals the main loop looks at, held off while it changes the modes
// so no handler finds them half changed.
sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachQuitSignal([&](int s) { sigaddset(&set, s); });
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t held = handledSignals();
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace

bool TerminalSession::standardStreamsAreTerminal() {
  return isatty(kIn) && isatty(STDOUT_FILENO);
}

void TerminalSession::begin() {
  if (tcgetattr(kIn, &gSaved) == 0) gSavedValid = 1;
  // In line mode the terminal turned every CR typed so far into LF.
  typedAheadTranslatedCr_ = gSavedValid && (gSaved.c_lflag & ICANON) && (gSaved.c_iflag & ICRNL) &&
                            !(gSaved.c_iflag & IGNCR);
  // Our own open of the terminal may be non-blocking; the shell's stays as
  // it is.
  if (const char* name = ttyname(STDOUT_FILENO)) {
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) gOut = fd;
  }
  if (pipe(gWakePipe) == 0)
    for (int fd : gWakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  forEachQuitSignal([](int s) { install(s, onQuit, SA_RESTART); });
  for (int s : kFatalSignals) install(s, onFatal, SA_RESETHAND);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
  enterProgramModes();
}

void TerminalSession::enterProgramModes() {
  {
    SignalsHeld held;
    setRawInput();
    gScreenEntered = 1;
    gKeysOn = gKeysOnLength > 0;
  }
  std::string bytes = kEnterScreen;
  bytes.append(gKeysOnBytes, gKeysOnLength);
  write(bytes);
}

void TerminalSession::leaveProgramModes() {
  SignalsHeld held;
  restoreTerminal();
}

void TerminalSession::queryTerminal() {
  write(kQueries);
}

void TerminalSession::turnOnKeyReporting(const KeyReportingModes& modes) {
  const std::string on = modes.on, off = modes.off;
  if (gKeysOnLength > 0 || on.empty() || on.size() > kMaxModeBytes || off.size() > kMaxModeBytes)
    return;
  {
    SignalsHeld held;
    on.copy(gKeysOnBytes, on.size());
    off.copy(gKeysOffBytes, off.size());
    gKeysOnLength = on.size();
    gKeysOffLength = off.size();
    gKeysOn = 1;
  }
  write(on);
}

bool TerminalSession::write(const std::string& bytes) {
  std::string out;
  const std::string* what = &bytes;
  if (gCutShort) {
    out = kCancel + bytes;
    what = &out;
    gCutShort = 0;
  }
  switch (writeAll(what->data(), what->size(), -1, Heeding::kTerminateOrStop)) {
    case Written::kAll:
      return true;
    case Written::kCutShort:
      return false;
    case Written::kGone:
      lost();
  }
  return false;
}

bool TerminalSession::inputPending() {
  struct pollfd p = {kIn, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

TerminalSession::Wake TerminalSession::wait(int timeoutMs) {
  struct pollfd p[2] = {{kIn, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const int n = poll(p, 2, timeoutMs);
  if (n < 0) return Wake::kSignal;  // EINTR; the flags tell which
  if (n == 0) return Wake::kTimeout;
  if (p[1].revents & POLLIN) drainWakePipe();
  if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) return Wake::kInput;
  return Wake::kSignal;
}

size_t TerminalSession::read(uint8_t* buffer, size_t capacity) {
  const ssize_t n = ::read(kIn, buffer, capacity);
  if (n > 0) return static_cast<size_t>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  lost();  // end of file or EIO: the terminal has gone
}

bool TerminalSession::signalsPending() const {
  return gTerminate != 0 || gSuspend != 0 || gResumed != 0 || gResized != 0;
}

TerminalSession::Signals TerminalSession::takeSignals() {
  Signals s;
  s.terminate = gTerminate;
  s.suspend = gSuspend != 0;
  s.resumed = gResumed != 0;
  s.resized = gResized != 0;
  gSuspend = 0;
  gResumed = 0;
  gResized = 0;
  return s;
}

void TerminalSession::suspend() {
  leaveProgramModes();
  gLeftForStop = 1;
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStop, SA_RESTART);
  // Continued with bg: the terminal belongs to the shell until fg. Reading
  // or setting modes now would stop us again, and fg sends no signal to a
  // job that runs, so we look now and then.
  while (!inForeground()) {
    if (gTerminate != 0) dieOf(gTerminate);
    struct pollfd p = {gWakePipe[0], POLLIN, 0};
    poll(&p, 1, kForegroundCheckMs);
    drainWakePipe();
  }
  gResumed = 0;
  gLeftForStop = 0;
  enterProgramModes();
}

void TerminalSession::resumed() {
  if (!inForeground()) return;
  SignalsHeld held;
  setRawInput();
}

void TerminalSession::dieOf(int signo) {
  leaveProgramModes();
  signal(signo, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  _exit(128 + signo);
}

void TerminalSession::lost() {
  gScreenEntered = 0;  // nothing to write to
  restoreTerminal();
  _exit(1);
}

void TerminalSession::size(int& columns, int& rows) const {
  struct winsize ws = {};
  if (ioctl(gOut, TIOCGWINSZ, &ws) != 0) {
    columns = 0;
    rows = 0;
    return;
  }
  columns = ws.ws_col;
  rows = ws.ws_row;
}

void TerminalSession::leaveScreen(const std::string& exitLines) {
  std::string bytes;
  if (gCutShort) bytes += kCancel;
  if (gKeysOn) bytes.append(gKeysOffBytes, gKeysOffLength);
  bytes += kLeaveScreen;
  bytes += exitLines;
  {
    SignalsHeld held;
    gScreenEntered = 0;
    gKeysOn = 0;
    gCutShort = 0;
  }
  // A signal that ends the program still ends it here; a stop waits until
  // the program has ended.
  const Written written = writeAll(bytes.data(), bytes.size(), -1, Heeding::kTerminate);
  if (written == Written::kCutShort && gTerminate != 0) dieOf(gTerminate);
  if (written == Written::kGone) lost();
}

TerminalSession::HandedBack TerminalSession::handBack(const std::string& bytes) {
  if (bytes.empty()) return HandedBack::kHanded;
  // The user's own input translations (CR to LF for Enter, say) apply as if
  // the keys were typed now; signals, line editing, flow control and echo do
  // not, nor parity marks, which would cut the queue's room to a third.
  struct termios inject = {};
  const bool modes = gSavedValid != 0;
  if (modes) {
    inject = gSaved;
    inject.c_lflag &= ~(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
    inject.c_iflag &= ~(IXON | IXOFF | IXANY | PARMRK);
    SignalsHeld held;
    tcsetattr(kIn, TCSANOW, &inject);
    gRawInput = 1;
  }
  // Nobody reads the terminal while the program hands back: what the queue
  // holds beyond the bytes handed so far came from the terminal after the
  // program's last read, and the keys still to come would go in behind it.
  // Where the queue cannot be asked, it holds what was handed.
  int n = 0;
  const size_t queued = ioctl(kIn, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : handedBytes_;
  if (queued > handedBytes_) return HandedBack::kInputCame;
  if (queued + bytes.size() > kInputQueueBytes) return HandedBack::kNoRoom;
  // The key is in when the queue has grown by its bytes (less the CRs the
  // user's modes throw away); less means the kernel dropped some.
  size_t kept = bytes.size();
  if (modes && (inject.c_iflag & IGNCR))
    for (char c : bytes) kept -= c == '\r' ? 1 : 0;
  for (char c : bytes)
    if (ioctl(kIn, TIOCSTI, &c) != 0) return HandedBack::kRefused;
  handedBytes_ += kept;
  // Input from the terminal that came meanwhile stops the next key.
  if (ioctl(kIn, FIONREAD, &n) == 0 && static_cast<size_t>(n) < queued + kept)
    return HandedBack::kNoRoom;
  return HandedBack::kHanded;
}

void TerminalSession::restoreModes() {
  SignalsHeld held;
  restoreTerminal();
  forEachQuitSignal([](int s) { signal(s, SIG_DFL); });
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

}  // namespace ta::term
