#include "control/help_screen.h"

#include "control/commands.h"
#include "control/control_state.h"
#include "control/screen_colors.h"
#include "control/startup.h"
#include "platform/platform.h"

namespace ta {

namespace {

// One line per row from row 1, every space as it stands.
const Text kHelpText[23] = {
    "",
    "",
    "                This program displays the contents of the   ",
    "           keyboard buffer.  As you enter keystrokes, the   ",
    "           program decodes your keystroke and updates pointer",
    "           information showing where the keystroke is stored",
    "           in the buffer.  Both the decimal and hex addresses",
    "           are provided for you tech types.",
    "",
    "                The characters represented by the keystrokes",
    "           in the buffer are displayed horizontially in the 15 ",
    "           character buffer window and vertically under the ",
    "           CHR column.  Some characters cannot be properly ",
    "           displayed because they are control characters or",
    "           extended characters.  These 'characters' are ",
    "           displayed as follows.                        ",
    "",
    "                    . is used for control keystrokes",
    "",
    "                    \xFE is used for extended keystrokes",
    "",
    "                Press any key to clear the buffer and go to",
    "           the formatted display.",
};

}  // namespace

void showHelp() {
  setScreenColors(kHelpScreen);
  clearScreen();
  for (const Text& line : kHelpText) printText(line, true);
  // Keys queued when F4 was pressed must not end the wait; whatever follows
  // the key that does end it must not reach the live display.
  drainKeys();
  waitForKey();
  drainKeys();
  installKeyTraps();  // re-arms F4, which releases it
  initVariables();
  setupScreen();
  continueAtDrawFrame();
}

void waitForKey() {
  controlState.keyInput = KeyText{};
  while (controlState.keyInput.empty()) controlState.keyInput = readKey();
}

}  // namespace ta
