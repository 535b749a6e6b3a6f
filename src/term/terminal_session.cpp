#include "term/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ta::term {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l";
// Ends a frame the terminal may still be holding, resets the colours, shows
// the cursor, leaves the alternate screen.
constexpr char kLeaveScreen[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kKittyPush[] = "\x1b[>1u";
constexpr char kKittyPop[] = "\x1b[<u";
constexpr char kQueries[] = "\x1b[?u\x1b[c";

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Shared with the signal handlers, so plain globals of the async-safe kind.
struct termios gSaved;
volatile sig_atomic_t gSavedValid = 0;
volatile sig_atomic_t gInProgramModes = 0;
volatile sig_atomic_t gKittyPushed = 0;
volatile sig_atomic_t gTerminate = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gResumed = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};
bool gKittyWanted = false;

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

// Every write to the terminal: all of it, or false once the terminal has
// gone. Only async-signal-safe calls, so the handlers use it too.
bool writeAll(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(kOut, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd p = {kOut, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The one way back to the user's terminal: the kitty flags popped, the
// normal screen and the cursor back, then the saved modes.
void restoreTerminal() {
  if (gInProgramModes) {
    if (gKittyPushed) writeAll(kKittyPop, sizeof kKittyPop - 1);
    writeAll(kLeaveScreen, sizeof kLeaveScreen - 1);
    gInProgramModes = 0;
    gKittyPushed = 0;
  }
  if (gSavedValid) tcsetattr(kIn, TCSANOW, &gSaved);
}

// A crash: the terminal first, then the default action (a core dump), since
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

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kQuitSignals) sigaddset(&set, s);
  for (int s : kFatalSignals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace

bool TerminalSession::standardStreamsAreTerminal() {
  return isatty(kIn) && isatty(kOut);
}

void TerminalSession::begin() {
  if (tcgetattr(kIn, &gSaved) == 0) gSavedValid = 1;
  // In line mode the terminal turned every CR typed so far into LF.
  typedAheadTranslatedCr_ = gSavedValid && (gSaved.c_lflag & ICANON) && (gSaved.c_iflag & ICRNL) &&
                            !(gSaved.c_iflag & IGNCR);
  if (pipe(gWakePipe) == 0)
    for (int fd : gWakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  for (int s : kQuitSignals) install(s, onQuit, SA_RESTART);
  for (int s : kFatalSignals) install(s, onFatal, SA_RESETHAND);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
  // A vanished terminal shows up as EPIPE or EIO on write instead.
  signal(SIGPIPE, SIG_IGN);
  enterProgramModes();
}

void TerminalSession::enterProgramModes() {
  if (gSavedValid) {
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
  }
  std::string bytes = kEnterScreen;
  // The kitty protocol keeps one stack of flags per screen.
  if (gKittyWanted) bytes += kKittyPush;
  write(bytes);
  gKittyPushed = gKittyWanted;
  gInProgramModes = 1;
}

void TerminalSession::leaveProgramModes() {
  sigset_t held = handledSignals(), previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  restoreTerminal();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalSession::end(const std::string& exitLines) {
  sigset_t held = handledSignals(), previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  restoreTerminal();
  writeAll(exitLines.data(), exitLines.size());
  for (int s : kQuitSignals) signal(s, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalSession::queryKeyboardProtocol() {
  write(kQueries);
}

void TerminalSession::pushKittyFlags() {
  if (gKittyWanted) return;
  gKittyWanted = true;
  write(kKittyPush);
  gKittyPushed = 1;
}

void TerminalSession::write(const std::string& bytes) {
  sigset_t held = handledSignals(), previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  const bool written = writeAll(bytes.data(), bytes.size());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (!written) lost();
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
  if (p[1].revents & POLLIN) {
    char drain[64];
    while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
  }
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
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStop, SA_RESTART);
  enterProgramModes();
  gResumed = 0;
}

void TerminalSession::retake() {
  enterProgramModes();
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
  gInProgramModes = 0;  // nothing to write to
  restoreTerminal();
  _exit(1);
}

void TerminalSession::size(int& columns, int& rows) const {
  struct winsize ws = {};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0) {
    columns = 0;
    rows = 0;
    return;
  }
  columns = ws.ws_col;
  rows = ws.ws_row;
}

bool TerminalSession::insertInput(const std::string& bytes) {
  for (char c : bytes)
    if (ioctl(kIn, TIOCSTI, &c) != 0) return false;
  return true;
}

}  // namespace ta::term
