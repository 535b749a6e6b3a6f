// The page's program on the host's simulated PC, with the page played from
// scripts: what goes to the page, when, and what a command leaves.
#include <gtest/gtest.h>

#include "platform/bios_data_area.h"
#include "scripted_page.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

EventGroup press(MakeCode make, bool grey = false) {
  return {{keyDownWord(make, grey)}, {keyUpWord(make, grey)}};
}

EventGroup join(std::initializer_list<EventGroup> groups) {
  EventGroup all;
  for (const EventGroup& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// The stored keys from head to tail, as "character/scan" words.
std::string queued(const PageView& v) {
  std::string s;
  const auto at = [&](uint16_t address) { return v.buffer[address - kHeadAddress]; };
  for (uint8_t o = at(kHeadAddress); o != at(kTailAddress); o = nextRingOffset(o)) {
    if (!s.empty()) s += ' ';
    s += std::to_string(at(addressOf(o))) + "/" + std::to_string(at(addressOf(o + 1)));
  }
  return s;
}

std::string text(const PageView& v, int row) {
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c)
    s += static_cast<char>(v.screen[(row - 1) * kScreenColumns + c].character);
  return rightTrimmed(s);
}

TEST(PageProgram, StartsOnTheLiveDisplayAndShowsEachKey) {
  const auto views = playPage({{}, press(M::A), press(M::B)});
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(queued(views[0]), "");
  EXPECT_EQ(queued(views[2]), "97/30 98/48");
  EXPECT_EQ(text(views[2], 4).substr(0, 35), "Buffer contains  2 characters   HLT");
  EXPECT_FALSE(views[2].ended);
  EXPECT_FALSE(views[2].cursorShown);
}

TEST(PageProgram, KeysBeforeTheStartAreTypedAheadAndF1AmongThemIsAKeystroke) {
  const auto views = playPage({join({press(M::X), press(M::F1)})});
  EXPECT_EQ(queued(views[0]), "120/45 0/59");
}

// A key that stores nothing and changes nothing on the screen costs the
// page no frame.
TEST(PageProgram, NoScreenForKeysThatChangeNothing) {
  const auto views = playPage({{}, press(M::LeftShift), press(M::Ctrl, true), press(M::A)});
  EXPECT_EQ(views[2].screensShown, views[0].screensShown);
  EXPECT_GT(views[3].screensShown, views[2].screensShown);
}

TEST(PageProgram, LockEventsSetTheLockBeforeTheKey) {
  const auto views = playPage({{},
                               join({{{lockWord(kNumLockOn, true)}}, press(M::Up)}),
                               join({{{lockWord(kNumLockOn, false)}}, press(M::Up)})});
  EXPECT_EQ(queued(views[2]), "56/72 0/72");
}

// What each key event did goes to the page's log with the codes the
// keyboard sent: stored where, nothing for a release, the shift state
// alone, the Alt + pad entry as it gathers, the command, the refusal.
TEST(PageProgram, EachKeyEventsOutcomeGoesToThePage) {
  EventGroup fifteen;
  for (int i = 0; i < kMostKeysQueued - 3; ++i) fifteen = join({fifteen, press(M::Z)});
  const auto views = playPage({{},
                               join({press(M::A), press(M::Up, true)}),
                               {{keyDownWord(M::LeftShift)}, {keyUpWord(M::LeftShift)}},
                               {{keyDownWord(M::Alt)},
                                {keyDownWord(M::Right)},
                                {keyUpWord(M::Right)},
                                {keyDownWord(M::Pad5)},
                                {keyUpWord(M::Pad5)},
                                {keyUpWord(M::Alt)}},
                               fifteen,
                               join({press(M::Q), {{keyDownWord(M::F4)}}, {{keyUpWord(M::F4)}}}),
                               {}});
  ASSERT_EQ(views.size(), 7u);
  EXPECT_EQ(views[1].outcomes,
            (std::vector<std::string>{"1E: stored 61 1E at 1054", "9E: nothing stored",
                                      "E0 48: stored E0 48 at 1056", "E0 C8: nothing stored"}));
  EXPECT_EQ(views[2].outcomes,
            (std::vector<std::string>{"2A: shift state only", "AA: shift state only"}));
  EXPECT_EQ(views[3].outcomes,
            (std::vector<std::string>{"38: shift state only", "4D: part of Alt + pad 6",
                                      "CD: nothing stored", "4C: part of Alt + pad 6 5",
                                      "CC: nothing stored", "B8: stored 41 00 at 1058"}));
  EXPECT_EQ(views[5].outcomes,
            (std::vector<std::string>{"10: refused: buffer full", "90: nothing stored",
                                      "3E: command F4", "BE: nothing stored"}));
}

// On a German keyboard: the key right of T types z, the one right of L ö,
// the right Alt is AltGr; a dead key's accent goes on the next key, which
// the browser names with the two composed, or with the accent and the key's
// own character where they do not compose. The words come right before
// their key-down, and go with it only.
TEST(PageProgram, KeysWithTheCharacterTheBrowsersLayoutTyped) {
  const auto typedPress = [](uint16_t codePoint, MakeCode make) {
    return join({{{typedWord(codePoint)}}, press(make)});
  };
  const auto views = playPage({{},
                               join({typedPress('z', M::Y),
                                     typedPress(0xF6, M::Semicolon),
                                     {{keyDownWord(M::Alt, true)}},
                                     typedPress('@', M::Q),
                                     {{keyUpWord(M::Alt, true)}},
                                     typedPress(0, M::Equals),
                                     typedPress(0xE9, M::E),
                                     press(M::Y),
                                     {{typedWord(0xB4)}},
                                     typedPress('x', M::X)})});
  EXPECT_EQ(queued(views[1]), "122/44 148/39 64/16 130/18 121/21 39/45 120/45");
}

struct EndCase {
  const char* what;
  EventGroup keys;
  MakeCode command;
  const char* firstLine;
  const char* left;  // the queued keys' text
};

TEST(PageProgram, F2AndF3EndWithTheirMessageAndTheKeysLeftQueued) {
  const EndCase cases[] = {
      {"F2 with keys", join({press(M::D), press(M::I), press(M::R), press(M::Enter)}), M::F2,
       "Executing Keyboard Buffer...", "dir<Enter>"},
      {"F2 with none", {}, M::F2, "Executing Keyboard Buffer...", ""},
      {"F3 empties the buffer", join({press(M::D), press(M::Up)}), M::F3, "Have a nice day!", ""},
  };
  for (const EndCase& c : cases) {
    const auto views = playPage({{}, c.keys, press(c.command)});
    const PageView& end = views.back();
    EXPECT_TRUE(end.ended) << c.what;
    EXPECT_EQ(end.status, 0) << c.what;
    EXPECT_EQ(text(end, 1), c.firstLine) << c.what;
    EXPECT_EQ(end.keys, c.left) << c.what;
    EXPECT_TRUE(end.cursorShown) << c.what;
    EXPECT_EQ(end.cursorRow, 4) << c.what;
  }
}

// After the end the keys go nowhere until the page asks for a new start,
// which is a fresh PC at the start slot.
TEST(PageProgram, RestartIsAFreshStartAndDropsTheKeysBeforeIt) {
  const auto views =
      playPage({{}, press(M::A), press(M::F3), press(M::B), {{restartWord()}}, press(M::C)}, 14);
  EXPECT_TRUE(views[3].ended);
  EXPECT_FALSE(views[4].ended);
  EXPECT_EQ(queued(views[4]), "");
  EXPECT_EQ(views[4].buffer[0], slotOffset(14));
  EXPECT_EQ(queued(views[5]), "99/46");
  EXPECT_EQ(text(views[5], 1).substr(0, 30), "Buffer head is at 1080 / &H438");
}

EventGroup typing(const std::vector<MakeCode>& keys) {
  EventGroup all;
  for (MakeCode make : keys) {
    const EventGroup one = press(make);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

// Fifteen keys fill the buffer; each key after them is refused, and the
// page hears of each once, typed ahead or live, before an end and after a
// new start.
TEST(PageProgram, EachKeyTheFullBufferRefusesIsOneBeep) {
  const std::vector<MakeCode> fifteen(15, M::A);
  struct Case {
    const char* what;
    std::vector<EventGroup> groups;
    std::vector<int> beeps;  // at each view
  };
  const Case cases[] = {
      {"fifteen keys, then three more",
       {{}, typing(fifteen), press(M::B), typing({M::C, M::D})},
       {0, 0, 1, 3}},
      {"typed ahead", {typing(std::vector<MakeCode>(17, M::A))}, {2}},
      {"not F1 to F4, nor Shift", {{}, typing(fifteen), typing({M::LeftShift, M::F4})}, {0, 0, 0}},
      {"after F3 and a new start",
       {{},
        typing(fifteen),
        press(M::B),
        press(M::F3),
        {{restartWord()}},
        typing(fifteen),
        press(M::B)},
       {0, 0, 1, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<int> beeps;
    for (const PageView& view : playPage(c.groups)) beeps.push_back(view.beeps);
    EXPECT_EQ(beeps, c.beeps) << c.what;
  }
}

// A command key that comes while the program is busy drawing cuts in there
// and leaves what it leaves when it comes to the waiting program.
TEST(PageProgram, ACommandDuringARefreshEndsAsAtTheWait) {
  const EventGroup burst = join({press(M::Q), press(M::W), press(M::E), press(M::R)});
  for (MakeCode command : {M::F1, M::F4}) {
    const auto atWait = playPage({{}, burst, press(command), press(M::Z)});
    for (int delay : {1, 5, 20, 60, 150, 300}) {
      EventGroup cutting = burst;
      EventGroup key = press(command);
      key[0].delay = delay;
      cutting.insert(cutting.end(), key.begin(), key.end());
      const auto busy = playPage({{}, cutting, press(M::Z)});
      SCOPED_TRACE(::testing::Message()
                   << "make code " << int(codeOf(command)) << ", delay " << delay);
      // It cut in: the burst's own screen never reached the page.
      EXPECT_EQ(busy[1].screensShown, atWait[2].screensShown - 1);
      EXPECT_EQ(describeDifferences(atWait[2].screen, busy[1].screen, "at the wait", "busy"), "");
      EXPECT_EQ(busy[1].border, atWait[2].border);
      EXPECT_EQ(describeDifferences(atWait[3].screen, busy[2].screen, "at the wait", "busy"), "");
      EXPECT_EQ(busy[2].buffer, atWait[3].buffer);
    }
  }
}

}  // namespace
}  // namespace ta::test
