#include "control/command_dispatch.h"

#include "control/program_state.h"
#include "control/startup.h"
#include "platform/jump_point.h"
#include "platform/platform.h"

namespace ta {

namespace {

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

}  // namespace ta
