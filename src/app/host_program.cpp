#include "app/host_program.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "sim/simulated_pc.h"
#include "term/driver.h"
#include "term/screen/exit_lines.h"
#include "term/tty/session.h"

namespace ta::term {

namespace {

// The first call on the terminal that failed, said on standard error;
// returns whether there was one.
bool reportFailure(const TerminalSession& session) {
  const CallFailure failure = session.failure();
  const char* what = nullptr;
  switch (failure.which()) {
    case FailedCall::kNone:
      return false;
    case FailedCall::kWakePipe:
      what = "make the pipe that wakes it for signals";
      break;
    case FailedCall::kRawInput:
      what = "set the terminal's modes";
      break;
    case FailedCall::kHandBackInput:
      what = "set the terminal's modes for handing the keys back";
      break;
    case FailedCall::kRestoreModes:
      what = "give the terminal its modes back (stty sane mends them)";
      break;
  }
  fprintf(stderr, "typeahead: cannot %s: %s\n", what, strerror(failure.error));
  return true;
}

// A log that stopped taking lines, said once on standard error at the end;
// returns whether it did.
bool reportLogFailure(const InputLog* log) {
  if (log == nullptr || log->error() == 0) return false;
  fprintf(stderr, "typeahead: the log %s lost its last %llu lines: %s\n", log->path(),
          static_cast<unsigned long long>(log->linesLost()), strerror(log->error()));
  return true;
}

// The run ended before the program did: the terminal is gone (nothing to
// write to, nobody to tell), or a signal ends the program as it would have
// ended it.
int endEarly(TerminalSession& session, const TerminalSession::Ending& ending) {
  if (ending.why == TerminalSession::Ending::Why::kSignal) session.dieOf(ending.signal);
  session.lost();
  return 1;
}

}  // namespace

int runInTerminal(const HostOptions& options) {
  TerminalSession session;
  switch (session.begin()) {
    case TerminalSession::Begun::kTaken:
      break;
    case TerminalSession::Begun::kFailed:
      reportFailure(session);
      return 1;
    case TerminalSession::Begun::kGone:
      return endEarly(session, TerminalSession::Ending::terminalGone());
  }
  const ColorMode mode = colorModeFromEnvironment(getenv("COLORTERM"));
  ta::sim::SimulatedPc pc;
  const Clock clock;
  TerminalDriver driver(session, mode, clock, WayIn{options.panel, options.log});
  driver.setLayout(pc, options.layout);

  // Keys typed before the start are queued first, as on a PC, where they sat
  // in the BIOS buffer before the program ran; the function keys are not
  // armed yet, so F1-F4 among them are ordinary keystrokes.
  driver.takePendingInput(pc, session.typedAheadHasLineFeedForEnter());
  // The program draws at once; the answers come while it runs.
  driver.askTerminal();

  // The run ends with the program, or at its next wait once the driver has
  // an ending.
  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver, UINT64_MAX);
  driver.flush(pc);

  // F2 leaves keys queued (F3 none); the keys typed behind the command key,
  // and what is still on its way from the terminal, come after them, so the
  // next reader gets everything in the order it was typed.
  const KeysToHandBack keys = driver.takeKeysToHandBack(pc);
  driver.settleLog();
  if (driver.ending()) return endEarly(session, driver.ending());

  std::string exitLines;
  appendExitLines(pc.cells(), pc.cursorRow(), mode, exitLines);
  switch (session.leaveScreen(exitLines)) {
    case Written::kAll:
      break;
    case Written::kCutShort:
      session.dieOf(session.terminatingSignal());
    case Written::kGone:
      return endEarly(session, TerminalSession::Ending::terminalGone());
  }
  // The input is still raw while the keys go in.
  std::string report;
  const int handed = handBack(session, keys, options.handBack, report);
  session.restoreModes();
  if (!report.empty()) fputs(report.c_str(), stderr);
  const bool failed = reportFailure(session);
  // A signal that came while the keys went in ends the program as it would
  // have before, now that the terminal is the user's again.
  if (const int signo = session.terminatingSignal(); signo != 0) session.dieOf(signo);
  const bool logFailed = reportLogFailure(options.log);
  if (handed != 0) return handed;
  return failed || logFailed ? 1 : result.exitStatus;
}

}  // namespace ta::term
