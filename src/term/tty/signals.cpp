#include "term/tty/signals.h"

#include <errno.h>
#include <unistd.h>

namespace ta::term {

namespace {

// Signals whose default action ends the program, sent from outside: they end
// it through the main loop, which restores the terminal first.
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                                SIGUSR2, SIGALRM, SIGPOLL, SIGPROF,   SIGVTALRM,
                                SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGPIPE};
// Faults, which the program cannot go on after: the terminal is restored in
// the handler.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// The session the handlers work for. A handler touches its pending flags and
// the writing end of its wake pipe; the fault handler also puts its terminal
// back with the function the session gave. Nothing else.
SessionState* gWatched = nullptr;
void (*gRestoreOnFault)(SessionState&) = nullptr;

void wake() {
  const int saved = errno;
  const ssize_t ignored = ::write(gWatched->wakePipe[1], "", 1);
  (void)ignored;
  errno = saved;
}

void onQuit(int signo) {
  gWatched->pending.terminate = signo;
  wake();
}
void onStop(int) {
  gWatched->pending.suspend = 1;
  wake();
}
void onContinue(int) {
  gWatched->pending.resumed = 1;
  wake();
}
void onResize(int) {
  gWatched->pending.resized = 1;
  wake();
}

// A fault: the terminal first, then the default action (a core dump), since
// the signal stays blocked until the handler returns.
void onFatal(int signo) {
  gRestoreOnFault(*gWatched);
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

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachQuitSignal([&](int s) { sigaddset(&set, s); });
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  for (int s : kFatalSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

void installSignalHandlers(SessionState& state, void (*restoreOnFault)(SessionState&)) {
  gWatched = &state;
  gRestoreOnFault = restoreOnFault;
  forEachQuitSignal([](int s) { install(s, onQuit, SA_RESTART); });
  for (int s : kFatalSignals) install(s, onFatal, SA_RESETHAND);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
}

void removeSignalHandlers() {
  forEachQuitSignal([](int s) { signal(s, SIG_DFL); });
  for (int s : kFatalSignals) signal(s, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  gWatched = nullptr;
  gRestoreOnFault = nullptr;
}

void drainWakePipe(const SessionState& state) {
  char drain[64];
  while (::read(state.wakePipe[0], drain, sizeof drain) > 0) {
  }
}

void stopAsTold() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStop, SA_RESTART);
}

void endBySignal(int signo) {
  signal(signo, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  _exit(128 + signo);
}

SignalsBlocked::SignalsBlocked() {
  const sigset_t blocked = handledSignals();
  sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

SignalsBlocked::~SignalsBlocked() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace ta::term
