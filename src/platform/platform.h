// The platform services as the program calls them. Every operation begins
// with a step boundary, the point where a pending function-key command cuts
// in; between two platform operations the program does nothing observable,
// so this is the same as a boundary between every elementary step.
#pragma once
#include <stdint.h>

#include "platform/function_key_events.h"
#include "platform/key_read.h"
#include "platform/keyboard_data_area.h"
#include "platform/text.h"
#include "platform/text_console.h"

namespace ta {

// What a target supplies besides the data area, the console and the events.
class PlatformHooks {
 public:
  // Called at every step boundary before events are looked at: where the
  // simulated PC lets its keyboard interrupt in.
  virtual void atStepBoundary() = 0;
  // The non-waiting key read: removes and returns the oldest keystroke.
  virtual KeyText readKey() = 0;
  // Whether a Ctrl-Break emptied the ring since the last call, which clears
  // it. The BIOS stores 0, 0 in the emptied ring, so the tail may stand
  // where it stood before.
  virtual bool takeCtrlBreakNotice() = 0;
  // Return to the command interpreter with the status; the screen and the
  // keyboard buffer stay as they are.
  [[noreturn]] virtual void endProgram(int status) = 0;
  // Bracket the program's use of the event state where the keyboard
  // interrupt can really strike at any moment.
  virtual void disableInterrupts() {}
  virtual void enableInterrupts() {}

 protected:
  ~PlatformHooks() = default;
};

struct Platform {
  KeyboardDataArea* dataArea;
  TextConsole* console;
  FunctionKeyEvents* functionKeys;
  PlatformHooks* hooks;
};

// Installed by the target before the program starts.
void installPlatform(const Platform& platform);
const Platform& currentPlatform();

// Where a delivered command goes: the program's dispatcher, which abandons
// the interrupted work and never returns here.
using CommandDispatcher = void (*)(Command);
void setCommandDispatcher(CommandDispatcher dispatcher);

void stepBoundary();

// Keyboard data area and key events.
uint8_t readByte(uint16_t address);
void writeByte(uint16_t address, uint8_t value);
KeyText readKey();
// Not a step of the program's work, like the look for a pending command at
// a step boundary: a flag the keyboard interrupt raises.
bool takeCtrlBreakNotice();
void armKey(int key);
void bindKey(int key, Command command);
// All four keys unarmed and unbound, every remembered press discarded.
void resetFunctionKeys();

// Text console.
void setTextWidth(int columns);
void setColors(int foreground, int background);
void setColors(int foreground, int background, int border);
void selectColorTextMode();
void clearScreen();
void labelLineOff();
void moveCursor(int row, int column);
void moveCursorToColumn(int column);  // the row is kept
void printText(Text text, bool endLine = false);
void printChar(uint8_t character);
void printField(Text text);  // through a field template: exact width, no fit rule
[[noreturn]] void endProgram();

}  // namespace ta
