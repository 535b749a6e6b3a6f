#include "app/host_program.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "sim/simulated_pc.h"
#include "term/exit_screen.h"
#include "term/key_hand_back.h"
#include "term/terminal_driver.h"
#include "term/terminal_session.h"

namespace ta::term {

namespace {

// How long the start waits for the terminal to answer its queries; every
// terminal answers the device attributes query within a round trip.
constexpr int kAnswerWaitMs = 200;

// TIOCSTI, key by key, while the input is still raw. Where the system
// refuses it, the keys that did not get through are listed, so nothing
// vanishes without a word; with the shell integration their text goes to its
// file first, and only the keys without text are listed.
int handBack(TerminalSession& session, const std::vector<ta::sim::StoredKey>& keys,
             const HostOptions& options, std::string& report) {
  size_t refusedAt = keys.size();
  for (size_t i = 0; i < keys.size() && refusedAt == keys.size(); ++i)
    if (!session.handBack(terminalBytesFor(keys[i].character, keys[i].scan))) refusedAt = i;
  if (refusedAt == keys.size()) return 0;

  std::string text, listed;
  for (size_t i = refusedAt; i < keys.size(); ++i) {
    const std::string t = keystrokeText(keys[i].character, keys[i].scan);
    if (options.handBackFile != nullptr && !t.empty())
      text += t;
    else
      listed += keystrokeListing(keys[i].character, keys[i].scan);
  }
  if (options.handBackFile != nullptr) {
    FILE* file = fopen(options.handBackFile, "w");
    const bool saved = file != nullptr && fputs(text.c_str(), file) >= 0;
    if (file == nullptr || fclose(file) != 0 || !saved) {
      report = "typeahead: could not write the queued keys to " +
               std::string(options.handBackFile) + "; they were:\n";
      for (size_t i = refusedAt; i < keys.size(); ++i)
        report += keystrokeListing(keys[i].character, keys[i].scan);
      report += "\n";
      return 1;
    }
    if (listed.empty()) return 0;
    report =
        "typeahead: the command line has the keys' text; these keys have none:\n" + listed + "\n";
    return 1;
  }
  report =
      "typeahead: could not hand the queued keys back to the terminal (the system refuses "
      "TIOCSTI); they were:\n" +
      listed + "\n";
  return 1;
}

}  // namespace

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
  driver.probeTerminal(pc, kAnswerWaitMs);

  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver, UINT64_MAX);
  driver.flush(pc);

  // F2 leaves keys queued (F3 none); the keys typed behind the command key,
  // and what is still on its way from the terminal, come after them, so the
  // next reader gets everything in the order it was typed.
  const ta::sim::QueuedKeystrokes queued = pc.queuedKeystrokes();
  std::vector<ta::sim::StoredKey> keys(queued.begin(), queued.end());
  const std::vector<ta::sim::StoredKey> behind = driver.takeKeysLeft(pc);
  keys.insert(keys.end(), behind.begin(), behind.end());

  std::string exitLines;
  appendExitLines(pc.cells(), pc.cursorRow(), mode, exitLines);
  session.leaveScreen(exitLines);
  std::string report;
  const int handed = handBack(session, keys, options, report);
  session.restoreModes();
  if (!report.empty()) fputs(report.c_str(), stderr);
  return handed != 0 ? handed : result.exitStatus;
}

}  // namespace ta::term
