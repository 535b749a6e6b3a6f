#include "control/commands.h"

#include "control/program_state.h"
#include "control/startup.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"

namespace ta {

void clearBuffer() {
  // One byte write: a key stored between the read and the write stays queued.
  writeByte(kHeadAddress, readByte(kTailAddress));
  restartProgram();
}

void executeBuffer() {
  setColors(10, 0, 0);
  clearScreen();
  printText("Executing Keyboard Buffer...", true);
  printText(Text(), true);
  endProgram();
}

void quitProgram() {
  drainKeys();
  setColors(10, 0, 0);
  clearScreen();
  printText("Have a nice day!", true);
  printText(Text(), true);
  endProgram();
}

void drainKeys() {
  // 50 reads: more than the 15 keys the buffer holds, so keys typed during
  // the reads go too.
  for (int i = 0; i < 50; ++i) keyInput = readKey();
}

void waitForKey() {
  keyInput = KeyText{};
  while (keyInput.empty()) keyInput = readKey();
}

}  // namespace ta
