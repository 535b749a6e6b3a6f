// TYPEAHD.COM: the program on a real PC under DOS. The platform starts, then
// the same program as on every other target.
#include "control/command_dispatch.h"
#include "dos/dos_arguments.h"
#include "dos/dos_hooks.h"
#include "dos/dos_idle.h"
#include "dos/dos_keyboard.h"
#include "dos/dos_video.h"
#include "dos/keyboard_interrupt.h"
#include "dos/test_probe.h"
#include "platform/platform.h"
#include "platform/text_console.h"

namespace {
ta::dos::DosKeyboardDataArea dataArea;
ta::dos::DosVideo video;
ta::TextConsole console{video};
ta::FunctionKeyEvents functionKeys;
ta::dos::DosHooks hooks{video};
}  // namespace

extern "C" [[noreturn]] void dosMain() {
  ta::dos::handleCommandLine();
  ta::dos::probeStart();
  video.rememberStartState();
  functionKeys.reset();
  ta::dos::installKeyboardHooks(functionKeys);
  ta::dos::chooseIdleWait();
  ta::dos::probeHooksInstalled();
  ta::installPlatform(ta::Platform{&dataArea, &console, &functionKeys, &hooks});
  console.start();
  ta::runProgram();
}
