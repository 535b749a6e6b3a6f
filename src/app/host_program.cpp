#include "app/host_program.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "sim/simulated_pc.h"
#include "term/driver.h"
#include "term/screen/exit_lines.h"
#include "term/tty/session.h"

namespace ta::term {

int runInTerminal(const HostOptions& options) {
  TerminalSession session;
  session.begin();
  const ColorMode mode = colorModeFromEnvironment(getenv("COLORTERM"));
  ta::sim::SimulatedPc pc;
  TerminalDriver driver(session, mode);

  // Keys typed before the start are queued first, as on a PC, where they sat
  // in the BIOS buffer before the program ran; the function keys are not
  // armed yet, so F1-F4 among them are ordinary keystrokes.
  driver.takePendingInput(pc, session.typedAheadHasLineFeedForEnter());
  // The program draws at once; the answers come while it runs.
  driver.askTerminal();

  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver, UINT64_MAX);
  driver.flush(pc);

  // F2 leaves keys queued (F3 none); the keys typed behind the command key,
  // and what is still on its way from the terminal, come after them, so the
  // next reader gets everything in the order it was typed.
  const std::vector<ta::sim::StoredKey> keys = driver.takeKeysToHandBack(pc);

  std::string exitLines;
  appendExitLines(pc.cells(), pc.cursorRow(), mode, exitLines);
  session.leaveScreen(exitLines);
  // The input is still raw while the keys go in.
  std::string report;
  const int handed = handBack(session, keys, options.handBack, report);
  session.restoreModes();
  if (!report.empty()) fputs(report.c_str(), stderr);
  // A signal that came while the keys went in ends the program as it would
  // have before, now that the terminal is the user's again.
  if (const int signo = session.terminatingSignal(); signo != 0) session.dieOf(signo);
  return handed != 0 ? handed : result.exitStatus;
}

}  // namespace ta::term
