#include "control/commands.h"

#include "control/control_state.h"
#include "control/screen_colors.h"
#include "control/startup.h"
#include "platform/platform.h"

namespace ta {

namespace {

// The two ways out: one line on a cleared screen, then the end, where the
// cursor waits at the start of row 4.
[[noreturn]] void endWithMessage(Text message) {
  setScreenColors(kPlainScreen);
  clearScreen();
  printText(message, true);
  printText(Text(), true);
  endProgram();
}

}  // namespace

void clearBuffer() {
  // One byte write: a key stored between the read and the write stays queued.
  writeByte(kHeadAddress, readByte(kTailAddress));
  restartProgram();
}

void executeBuffer() {
  endWithMessage("Executing Keyboard Buffer...");
}

void quitProgram() {
  drainKeys();
  endWithMessage("Have a nice day!");
}

void drainKeys() {
  for (int i = 0; i < kDrainReads; ++i) controlState.keyInput = readKey();
}

}  // namespace ta
