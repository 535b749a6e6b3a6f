#include "scripted_page.h"

#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "app/page_program.h"
#include "platform/bios_data_area.h"
#include "platform/jump_point.h"
#include "web/key_event.h"
#include "web/page_bridge.h"
#include "web/web_driver.h"

namespace ta::test {

namespace {

using web::EventKind;

// The one play in progress; the bridge's calls are plain functions.
struct Play {
  const std::vector<EventGroup>* groups = nullptr;
  size_t group = 0;
  size_t next = 0;
  int polls = 0;  // empty polls since the last event, for delays
  int startSlot = 1;
  PageView view;
  std::vector<PageView> views;
  JumpPoint done;
};
Play* play = nullptr;

int32_t word(EventKind kind, uint8_t code, bool flag) {
  return static_cast<int32_t>((static_cast<int>(kind) << 12) | (flag ? 0x100 : 0) | code);
}

}  // namespace

int32_t keyDownWord(MakeCode make, bool grey) {
  return word(EventKind::kKeyDown, codeOf(make), grey);
}
int32_t keyUpWord(MakeCode make, bool grey) {
  return word(EventKind::kKeyUp, codeOf(make), grey);
}
int32_t lockWord(uint8_t lockOn, bool on) {
  return word(EventKind::kLock, lockOn, on);
}
int32_t restartWord() {
  return word(EventKind::kRestart, 0, false);
}
int32_t typedWord(uint16_t codePoint) {
  return word(EventKind::kTyped, 0, false) | (codePoint << 16);
}

std::vector<PageView> playPage(const std::vector<EventGroup>& groups, int startSlot) {
  Play p;
  p.groups = &groups;
  p.startSlot = startSlot;
  play = &p;
  // Everything the jump leaves behind in runInPage is trivially destructible.
  static_assert(std::is_trivially_destructible_v<web::WebDriver>);
  if (TA_SAVE_JUMP_POINT(p.done) == 0) web::runInPage();
  play = nullptr;
  return p.views;
}

}  // namespace ta::test

using ta::test::play;

extern "C" {

int32_t ta_page_next_event(void) {
  const ta::test::EventGroup& g = (*play->groups)[play->group];
  if (play->next >= g.size() || play->polls++ < g[play->next].delay) return -1;
  play->polls = 0;
  return g[play->next++].word;
}

// Called only with the queue found empty: the page is settled, unless a
// delayed event of the group is still to come.
void ta_page_wait_for_event(void) {
  const ta::test::EventGroup& g = (*play->groups)[play->group];
  if (play->next < g.size()) {
    play->polls = g[play->next].delay;  // a sleeping worker wakes for it at once
    return;
  }
  play->views.push_back(play->view);
  play->view.outcomes.clear();
  play->next = 0;
  play->polls = 0;
  if (++play->group == play->groups->size()) TA_RESUME_JUMP_POINT(play->done);
}

void ta_page_show(const uint8_t* cells, int border, int cursorShown, int cursorRow,
                  int cursorColumn, const uint8_t* buffer) {
  ta::test::PageView& v = play->view;
  v.screen.assign(ta::kScreenCells, ta::Cell{});
  for (int i = 0; i < ta::kScreenCells; ++i) v.screen[i] = ta::Cell{cells[2 * i], cells[2 * i + 1]};
  v.border = border;
  v.cursorShown = cursorShown != 0;
  v.cursorRow = cursorRow;
  v.cursorColumn = cursorColumn;
  v.buffer.assign(buffer, buffer + kBufferBytes);
  ++v.screensShown;
}

void ta_page_outcome(const char* outcome, int outcomeLength, const uint8_t* codes, int codeCount,
                     int stored, int slot) {
  std::string text;
  char hex[4];
  for (int i = 0; i < codeCount; ++i) {
    snprintf(hex, sizeof hex, i > 0 ? " %02X" : "%02X", codes[i]);
    text += hex;
  }
  text += ": ";
  text.append(outcome, static_cast<size_t>(outcomeLength));
  // The keystroke stored last is the outcome's last.
  if (stored >= 0) {
    char tail[24];
    snprintf(tail, sizeof tail, "%02X %02X at %d", stored >> 8, stored & 0xFF, slot);
    if (text.size() < strlen(tail) || text.compare(text.size() - strlen(tail), strlen(tail), tail))
      text += " (stored reported as " + std::string(tail) + ")";
  }
  play->view.outcomes.push_back(text);
}

void ta_page_beep(int count) {
  play->view.beeps += count;
}

void ta_page_ended(int status, const char* keys, int length) {
  play->view.ended = true;
  play->view.status = status;
  play->view.keys.assign(keys, static_cast<size_t>(length));
}

int ta_page_start_slot(void) {
  play->view.ended = false;
  play->view.keys.clear();
  return play->startSlot;
}
}
