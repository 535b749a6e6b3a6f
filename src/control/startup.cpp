#include "control/startup.h"

#include "control/commands.h"
#include "control/control_state.h"
#include "control/help_screen.h"
#include "control/poll_loop.h"
#include "control/program_state.h"
#include "control/screen_colors.h"
#include "decode/key_names.h"
#include "display/display_state.h"
#include "display/frame.h"
#include "platform/platform.h"

namespace ta {

void startupSequence() {
  installKeyTraps();
  initVariables();
  setupScreen();
  loadKeyNames();
  continueAtDrawFrame();
}

void continueAtDrawFrame() {
  drawFrame();
  pollLoop();
}

void restartProgram() {
  resetFunctionKeys();
  resetProgramState();
  startupSequence();
}

void installKeyTraps() {
  for (int key = 1; key <= kFunctionKeyCount; ++key) armKey(key);
  bindKey(1, &clearBuffer);
  bindKey(2, &executeBuffer);
  bindKey(3, &quitProgram);
  bindKey(4, &showHelp);
}

// The help screen comes back through here too: the buffer's pointers and
// the slot states keep their values until the next refresh overwrites them.
void initVariables() {
  displayState.palette = kDefaultPalette;
  controlState.reset();
}

void setupScreen() {
  setTextWidth(80);
  setScreenColors(kPlainScreen);
  selectColorTextMode();
  clearScreen();
  labelLineOff();
}

}  // namespace ta
