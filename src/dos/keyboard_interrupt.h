// The program's hold on the keyboard while it runs: F1-F4 caught on their way
// to the BIOS, Ctrl-Break and Ctrl-C kept from ending the program.
#pragma once
#include <stdint.h>

#include "platform/function_key_events.h"

namespace ta::dos {

// Takes over INT 1Bh and 23h, and INT 15h where the BIOS's keyboard
// interrupt calls its intercept (AH=4Fh), else INT 9; presses of armed keys
// go to events.
void installKeyboardHooks(FunctionKeyEvents& events);
// Every vector back as it was; safe to call when nothing was installed.
void restoreKeyboardHooks();

// True once after each Ctrl-Break; the flag is cleared by the call. One
// flag for the key read, which reads the character 3 after a Ctrl-Break,
// one for the display, which must look at the emptied ring; the caller
// turns interrupts off around the second.
bool takeCtrlBreak();
bool takeCtrlBreakNotice();
// What the interrupts have left for the program as it stands, cleared by
// nothing: the look before a wait, with interrupts off. The two flags
// above, and a command key's press ready to be delivered.
bool ctrlBreakWaiting();
bool ctrlBreakNoticeWaiting();
bool commandWaiting();

}  // namespace ta::dos
