// The calls the program's worker makes to the page's side of it
// (page_bridge.js): events in, screens out. The worker owns the
// SharedArrayBuffer it shares with the page; nothing here blocks but the
// wait.
#pragma once
#include <stdint.h>

extern "C" {

// The next event the page sent (key_event.h), or -1 when none is waiting.
int32_t ta_page_next_event(void);
// Sleeps until the page sends an event.
void ta_page_wait_for_event(void);
// The screen's 2000 cells (character, attribute), the border and the
// hardware cursor, for the page to draw, and the keyboard buffer's bytes
// (kBufferBytes from the head pointer at 40:1A) for the page to report.
constexpr int kBufferBytes = 36;
void ta_page_show(const uint8_t* cells, int border, int cursorShown, int cursorRow,
                  int cursorColumn, const uint8_t* buffer);
// What the key event just taken did (sim/press_outcome.h): the outcome in
// words, the codes the keyboard sent, and the keystroke it stored last as
// character << 8 | scan with its slot's address, or -1 and 0.
void ta_page_outcome(const char* outcome, int outcomeLength, const uint8_t* codes, int codeCount,
                     int stored, int slot);
// Keys the full buffer refused since the last call: the PC beeps.
void ta_page_beep(int count);
// The program ended with this status; `keys` is the text of the keys it
// left queued, in code page 437.
void ta_page_ended(int status, const char* keys, int length);
// The slot (1-16) at which the buffer's head and tail stand when the PC
// starts: where earlier reads of a real PC have left them.
int ta_page_start_slot(void);
}
