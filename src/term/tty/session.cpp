#include "term/tty/session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "term/tty/bounded_write.h"
#include "term/tty/modes.h"
#include "term/tty/signals.h"

namespace ta::term {

namespace {

// How often a program sent to the background looks whether it is back.
constexpr int kForegroundCheckMs = 200;

bool inForeground(int in) {
  return tcgetpgrp(in) == getpgrp();
}

}  // namespace

TerminalSession::TerminalSession(const Descriptors& descriptors)
    : handleSignals_(descriptors.handleSignals) {
  state_.in = descriptors.in;
  state_.out = descriptors.out;
}

TerminalSession::~TerminalSession() {
  // No handler may reach the state once it is gone.
  if (handleSignals_) removeSignalHandlers();
  for (int fd : state_.wakePipe)
    if (fd >= 0) close(fd);
}

bool TerminalSession::standardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

TerminalSession::Begun TerminalSession::begin() {
  SessionState& s = state_;
  if (tcgetattr(s.in, &s.saved) == 0) s.savedValid = 1;
  s.typedAheadTranslatedCr = s.savedValid && (s.saved.c_lflag & ICANON) &&
                             (s.saved.c_iflag & ICRNL) && !(s.saved.c_iflag & IGNCR);
  // Our own open of the terminal may be non-blocking; the shell's stays as
  // it is.
  if (const char* name = ttyname(s.out)) {
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) s.out = fd;
  }
  if (pipe2(s.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    s.failure.note(FailedCall::kWakePipe, errno);
    return Begun::kFailed;
  }
  if (handleSignals_) installSignalHandlers(s, &restoreTerminal);
  if (!setRawInputNow()) {
    if (handleSignals_) removeSignalHandlers();
    return Begun::kFailed;
  }
  return enterScreenNow() == Written::kGone ? Begun::kGone : Begun::kTaken;
}

bool TerminalSession::setRawInputNow() {
  SignalsBlocked blocked;
  return setRawInput(state_);
}

Written TerminalSession::enterScreenNow() {
  ModeBytes bytes;
  {
    SignalsBlocked blocked;
    bytes = enterScreenBytes(state_);
  }
  return send(std::string(bytes.bytes, bytes.length), bytes.keysOnAfter);
}

void TerminalSession::leaveProgramModes() {
  SignalsBlocked blocked;
  restoreTerminal(state_);
}

Written TerminalSession::turnOnKeyReporting(const KeyReportingModes& modes, const char* query) {
  const std::string on = modes.on, off = modes.off;
  KeyReportingBytes& keys = state_.keyBytes;
  if (keys.onLength > 0 || on.empty() || on.size() > KeyReportingBytes::kCapacity ||
      off.size() > KeyReportingBytes::kCapacity)
    return Written::kAll;
  {
    SignalsBlocked blocked;
    on.copy(keys.on, on.size());
    off.copy(keys.off, off.size());
    keys.onLength = on.size();
    keys.offLength = off.size();
  }
  // On from the moment the terminal has these bytes, whatever becomes of
  // the query behind them: the way out must turn off what the terminal has,
  // and never what it never had (kitty's flags of whoever pushed before
  // us). After a stop they go on with the screen.
  return send(on + query, on.size());
}

Written TerminalSession::write(const std::string& bytes) {
  return send(bytes, 0);
}

Written TerminalSession::send(const std::string& bytes, size_t keysOnAfter) {
  std::string out;
  const std::string* what = &bytes;
  if (state_.on.cutShort) {
    out = kCancel + bytes;
    what = &out;
    if (keysOnAfter > 0) keysOnAfter += sizeof kCancel - 1;
    state_.on.cutShort = 0;
  }
  return writeAll(state_, what->data(), what->size(), -1, Heeding::kTerminateOrStop, keysOnAfter);
}

bool TerminalSession::inputPending() {
  struct pollfd p = {state_.in, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

TerminalSession::Wake TerminalSession::wait(int timeoutMs) {
  // A write that waited for the terminal may have taken the wake pipe's
  // byte of a signal whose flag is still set: that signal is not slept on.
  if (signalsPending()) return Wake::kSignal;
  struct pollfd p[2] = {{state_.in, POLLIN, 0}, {state_.wakePipe[0], POLLIN, 0}};
  const int n = poll(p, 2, timeoutMs);
  if (n < 0) return Wake::kSignal;  // EINTR; the flags tell which
  if (n == 0) return Wake::kTimeout;
  if (p[1].revents & POLLIN) drainWakePipe(state_);
  if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) return Wake::kInput;
  return Wake::kSignal;
}

TerminalSession::Received TerminalSession::read(uint8_t* buffer, size_t capacity) {
  const ssize_t n = ::read(state_.in, buffer, capacity);
  if (n > 0) return Received{static_cast<size_t>(n), false};
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Received{};
  return Received{0, true};  // end of file or EIO
}

bool TerminalSession::signalsPending() const {
  const PendingSignals& p = state_.pending;
  return p.terminate != 0 || p.suspend != 0 || p.resumed != 0 || p.resized != 0;
}

TerminalSession::Signals TerminalSession::takeSignals() {
  PendingSignals& p = state_.pending;
  Signals s;
  s.terminate = p.terminate;
  s.suspend = p.suspend != 0;
  s.resumed = p.resumed != 0;
  s.resized = p.resized != 0;
  p.suspend = 0;
  p.resumed = 0;
  p.resized = 0;
  return s;
}

TerminalSession::Ending TerminalSession::suspend() {
  leaveProgramModes();
  stopAsTold();
  // Continued with bg: the terminal belongs to the shell until fg. Reading
  // or setting modes now would stop us again, and fg sends no signal to a
  // job that runs, so we look now and then.
  while (!inForeground(state_.in)) {
    if (state_.pending.terminate != 0) return Ending::bySignal(state_.pending.terminate);
    struct pollfd p = {state_.wakePipe[0], POLLIN, 0};
    poll(&p, 1, kForegroundCheckMs);
    drainWakePipe(state_);
  }
  state_.pending.resumed = 0;
  setRawInputNow();  // a refusal is in failure(), for the end to report
  return enterScreenNow() == Written::kGone ? Ending::terminalGone() : Ending{};
}

void TerminalSession::resumed() {
  if (!inForeground(state_.in)) return;
  setRawInputNow();  // a refusal is in failure(), for the end to report
}

void TerminalSession::dieOf(int signo) {
  leaveProgramModes();
  endBySignal(signo);
}

void TerminalSession::lost() {
  SignalsBlocked blocked;
  state_.on.screen = 0;  // nothing to write to
  restoreTerminal(state_);
}

void TerminalSession::size(int& columns, int& rows) const {
  struct winsize ws = {};
  if (ioctl(state_.out, TIOCGWINSZ, &ws) != 0) {
    columns = 0;
    rows = 0;
    return;
  }
  columns = ws.ws_col;
  rows = ws.ws_row;
}

Written TerminalSession::leaveScreen(const std::string& exitLines) {
  ModeBytes undo;
  {
    SignalsBlocked blocked;
    undo = leaveScreenBytes(state_);
  }
  std::string bytes(undo.bytes, undo.length);
  bytes += exitLines;
  // A signal that ends the program cuts it short; a stop waits until the
  // program has ended.
  return writeAll(state_, bytes.data(), bytes.size(), -1, Heeding::kTerminate);
}

TerminalSession::Inserted TerminalSession::insertInput(const std::string& bytes) {
  if (bytes.empty()) return Inserted::kInserted;
  if (state_.pending.terminate != 0) return Inserted::kSignalled;
  // The user's own input translations (CR to LF for Enter, say) apply as if
  // the keys were typed now; signals, line editing, flow control and echo do
  // not.
  {
    SignalsBlocked blocked;
    setHandBackInput(state_);
  }
  // Nobody reads the terminal while the program hands back: what the queue
  // holds beyond the bytes handed so far came from the terminal after the
  // program's last read, and the keys still to come would go in behind it.
  // Where the queue cannot be asked, it holds what was handed.
  int n = 0;
  const size_t queued =
      ioctl(state_.in, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : state_.insertedBytes;
  if (queued > state_.insertedBytes) return Inserted::kInputCame;
  if (queued + bytes.size() > kInputQueueBytes) return Inserted::kNoRoom;
  // The key is in when the queue has grown by its bytes (less the CRs the
  // user's modes throw away); less means the kernel dropped some.
  size_t kept = bytes.size();
  if (state_.savedValid && (state_.saved.c_iflag & IGNCR))
    for (char c : bytes) kept -= c == '\r' ? 1 : 0;
  for (char c : bytes)
    if (ioctl(state_.in, TIOCSTI, &c) != 0) return Inserted::kRefused;
  // Grown by anything else, or by less (input from the terminal took the
  // room and the kernel dropped some): input came while the key went in,
  // before, among or after its bytes, which no one can tell.
  if (ioctl(state_.in, FIONREAD, &n) == 0 && static_cast<size_t>(n) != queued + kept)
    return Inserted::kRaced;
  state_.insertedBytes += kept;
  return Inserted::kInserted;
}

std::string TerminalSession::takeBackInput() {
  std::string all;
  int n = 0;
  if (ioctl(state_.in, FIONREAD, &n) == 0 && n > 0) {
    all.resize(static_cast<size_t>(n));
    size_t at = 0;
    while (at < all.size()) {
      const ssize_t got = ::read(state_.in, &all[at], all.size() - at);
      if (got > 0)
        at += static_cast<size_t>(got);
      else if (got == 0 || errno != EINTR)
        break;
    }
    all.resize(at);
  }
  const size_t inserted = state_.insertedBytes < all.size() ? state_.insertedBytes : all.size();
  state_.insertedBytes = 0;
  return all.substr(inserted);
}

void TerminalSession::restoreModes() {
  SignalsBlocked blocked;
  restoreTerminal(state_);
  if (handleSignals_) removeSignalHandlers();
}

}  // namespace ta::term
