#include "control/startup.h"

#include "buffer/buffer_model.h"
#include "control/commands.h"
#include "control/program_state.h"
#include "decode/key_names.h"
#include "display/frame.h"
#include "display/palette.h"
#include "display/refresh.h"
#include "platform/jump_point.h"
#include "platform/platform.h"

namespace ta {

namespace {

// Commands abandon the work they cut into: the step boundary hands the
// command here and the program resumes in runProgram's frame, so the stack
// never grows from one command to the next.
JumpPoint dispatchPoint;
Command commandToRun = nullptr;
const void* commandFrame = nullptr;

[[noreturn]] void deliverCommand(Command command) {
  commandToRun = command;
  TA_RESUME_JUMP_POINT(dispatchPoint);
}

[[noreturn]] __attribute__((noinline)) void startCommand() {
  commandFrame = __builtin_frame_address(0);
  const Command command = commandToRun;
  commandToRun = nullptr;
  command();
  // A command always goes on somewhere else; coming back is a fault.
  __builtin_trap();
}

}  // namespace

const void* lastCommandFrame() {
  return commandFrame;
}

void runProgram() {
  resetProgramState();
  commandFrame = nullptr;
  if (TA_SAVE_JUMP_POINT(dispatchPoint) != 0) startCommand();
  setCommandDispatcher(&deliverCommand);
  startupSequence();
}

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

void initVariables() {
  palette = kDefaultPalette;
  lastSeenTail = 0;
  keyInput = KeyText{};
  bannerText = kBanner;
}

void setupScreen() {
  setTextWidth(80);
  setColors(10, 0, 0);
  selectColorTextMode();
  clearScreen();
  labelLineOff();
}

void pollLoop() {
  for (;;) {
    if (readByte(kTailAddress) == lastSeenTail) continue;
    computePointers();
    refreshDisplay();
  }
}

}  // namespace ta
