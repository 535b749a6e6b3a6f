#include "platform/platform.h"

namespace ta {

namespace {
Platform installed{};
CommandDispatcher dispatcher = nullptr;
}  // namespace

void installPlatform(const Platform& platform) {
  installed = platform;
}
const Platform& currentPlatform() {
  return installed;
}
void setCommandDispatcher(CommandDispatcher d) {
  dispatcher = d;
}

void stepBoundary() {
  installed.hooks->atStepBoundary();
  // Reading the length races only with an interrupt adding a press, which
  // the next boundary then sees.
  if (dispatcher == nullptr || !installed.functionKeys->anyPending()) return;
  installed.hooks->disableInterrupts();
  const Command command = installed.functionKeys->takeDeliverable();
  installed.hooks->enableInterrupts();
  if (command != nullptr) dispatcher(command);
}

uint8_t readByte(uint16_t address) {
  stepBoundary();
  return installed.dataArea->readByte(address);
}

void writeByte(uint16_t address, uint8_t value) {
  stepBoundary();
  installed.dataArea->writeByte(address, value);
}

KeyText readKey() {
  stepBoundary();
  return installed.hooks->readKey();
}

bool takeCtrlBreakNotice() {
  installed.hooks->disableInterrupts();
  const bool seen = installed.hooks->takeCtrlBreakNotice();
  installed.hooks->enableInterrupts();
  return seen;
}

void armKey(int key) {
  stepBoundary();
  installed.hooks->disableInterrupts();
  installed.functionKeys->arm(key);
  installed.hooks->enableInterrupts();
}

void bindKey(int key, Command command) {
  stepBoundary();
  installed.hooks->disableInterrupts();
  installed.functionKeys->bind(key, command);
  installed.hooks->enableInterrupts();
}

void resetFunctionKeys() {
  stepBoundary();
  installed.hooks->disableInterrupts();
  installed.functionKeys->reset();
  installed.hooks->enableInterrupts();
}

void setTextWidth(int columns) {
  stepBoundary();
  installed.console->setTextWidth(columns);
}

void setColors(int foreground, int background) {
  stepBoundary();
  installed.console->setColors(foreground, background);
}

void setColors(int foreground, int background, int border) {
  stepBoundary();
  installed.console->setColors(foreground, background, border);
}

void selectColorTextMode() {
  stepBoundary();
  installed.console->selectColorTextMode();
}

void clearScreen() {
  stepBoundary();
  installed.console->clearScreen();
}

// The PC's colour text console has no function-key label line (row 25 is
// the program's from the start), so the operation is only the step
// boundary that every platform operation is.
void labelLineOff() {
  stepBoundary();
}

void moveCursor(int row, int column) {
  stepBoundary();
  installed.console->moveCursor(row, column);
}

void moveCursorToColumn(int column) {
  stepBoundary();
  installed.console->moveCursorToColumn(column);
}

void printText(Text text, bool endLine) {
  stepBoundary();
  installed.console->printText(text, endLine);
}

void printChar(uint8_t character) {
  const char bytes[1] = {static_cast<char>(character)};
  printText(Text(bytes, 1), false);
}

void printField(Text text) {
  stepBoundary();
  installed.console->printField(text);
}

void endProgram() {
  stepBoundary();
  installed.console->finish();
  installed.hooks->endProgram(0);
  __builtin_unreachable();  // the hook never comes back
}

}  // namespace ta
