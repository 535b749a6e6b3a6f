// The page as the program's worker sees it (src/web/page_bridge.h), played
// from a script instead of a browser, with the page's program
// (ta::web::runInPage) on the host's simulated PC. The script is groups of
// event words (src/web/key_event.h); a group comes when the program waits
// with every event before it taken in, which is when the real page is
// settled, and the page keeps what it shows at each such point.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/make_codes.h"
#include "support/screen_files.h"

namespace ta::test {

struct PageEvent {
  int32_t word;
  // Polls of the queue that find it empty before this event is there: a
  // key that comes while the program is busy.
  int delay = 0;
};
using EventGroup = std::vector<PageEvent>;

// What the page shows at a settle point.
struct PageView {
  Screen screen;
  int border = -1;
  bool cursorShown = false;
  int cursorRow = 0;
  int cursorColumn = 0;
  std::vector<uint8_t> buffer;  // the buffer's bytes from 40:1A
  int screensShown = 0;         // since the page started
  int beeps = 0;                // keys refused, as the program told, since the page started
  bool ended = false;
  int status = 0;
  std::string keys;  // the keys an ended program left queued, code page 437
  // What each key event of the group did, as the page's log shows it:
  // "codes: outcome".
  std::vector<std::string> outcomes;
};

// One view per group: the first group is there before the program starts
// (typed ahead), each later one once the program has waited after the one
// before it. The last view is of the wait after the last group.
std::vector<PageView> playPage(const std::vector<EventGroup>& groups, int startSlot = 1);

// Event words as src/web/key_event.h lays them out.
int32_t keyDownWord(MakeCode make, bool grey = false);
int32_t keyUpWord(MakeCode make, bool grey = false);
int32_t lockWord(uint8_t lockOn, bool on);
int32_t restartWord();
// The character the next key-down typed (0: a dead key).
int32_t typedWord(uint16_t codePoint);

}  // namespace ta::test
