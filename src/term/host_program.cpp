#include "term/host_program.h"

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "platform/bios_data_area.h"
#include "platform/sim/simulated_pc.h"
#include "term/exit_screen.h"
#include "term/key_hand_back.h"
#include "term/terminal_driver.h"
#include "term/terminal_session.h"

namespace ta::term {

namespace {

// How long the start waits for the terminal to answer its queries; every
// terminal answers the device attributes query within a round trip.
constexpr int kAnswerWaitMs = 200;

struct Keystroke {
  uint8_t character;
  uint8_t scan;
};

std::vector<Keystroke> queuedKeystrokes(const ta::sim::SimulatedPc& pc) {
  std::vector<Keystroke> keys;
  uint8_t offset = pc.peek(kHeadAddress);
  const uint8_t tail = pc.peek(kTailAddress);
  for (int n = 0; offset != tail && n < kSlotCount; ++n) {
    keys.push_back({pc.peek(addressOf(offset)), pc.peek(addressOf(offset + 1))});
    offset = nextRingOffset(offset);
  }
  return keys;
}

bool bufferEmpty(const ta::sim::SimulatedPc& pc) {
  return pc.peek(kHeadAddress) == pc.peek(kTailAddress);
}

// TIOCSTI, key by key. Where the system refuses it, the keys that did not
// get through are listed so nothing vanishes without a word.
int handBack(TerminalSession& session, const std::vector<Keystroke>& keys) {
  // A handed-back Ctrl-C or Ctrl-Z is the shell's business; the terminal,
  // back in its own modes, would send its signal to us as well.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (session.insertInput(terminalBytesFor(keys[i].character, keys[i].scan))) continue;
    std::string text;
    for (size_t j = i; j < keys.size(); ++j)
      text += describeKeystroke(keys[j].character, keys[j].scan);
    fprintf(stderr,
            "typeahead: could not hand the queued keys back to the terminal (the system "
            "refuses TIOCSTI); they were:\n%s\n",
            text.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int runInTerminal() {
  TerminalSession session;
  session.begin();
  const ColorMode mode = colorModeFromEnvironment(getenv("COLORTERM"));
  ta::sim::SimulatedPc pc;
  TerminalDriver driver(session, mode);

  // Keys typed before the start are queued first, as on a PC, where they sat
  // in the BIOS buffer before the program ran; the function keys are not
  // armed yet, so F1-F4 among them are ordinary keystrokes.
  driver.takePendingInput(pc, session.typedAheadHasLineFeedForEnter());
  session.queryKeyboardProtocol();
  driver.awaitAnswers(pc, kAnswerWaitMs);

  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver, UINT64_MAX);
  driver.flush(pc);

  // F2 leaves keys queued; what is still on its way from the terminal
  // queues behind them, as typing during the command would on a PC. After
  // F3 the buffer is empty and anything typed since stays with the terminal.
  if (!bufferEmpty(pc)) driver.takePendingInput(pc);

  std::string exitLines;
  appendExitLines(pc.cells(), pc.cursorRow(), mode, exitLines);
  session.end(exitLines);

  const int handed = handBack(session, queuedKeystrokes(pc));
  return handed != 0 ? handed : result.exitStatus;
}

}  // namespace ta::term
