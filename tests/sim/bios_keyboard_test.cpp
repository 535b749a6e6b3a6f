// The simulated keyboard as a keyboard talks to it, make code by make code:
// the shift and lock state, the Alt + numeric pad entry, repeats, the grey
// keys; and every press of the DOSBox survey stores what DOSBox stored.
#include "sim/bios_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bios_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

// A script of key events: "+A" down, "-A" up, "A" down and up; a '*' after
// the name makes it a grey key.
struct Event {
  MakeCode make;
  bool grey;
  int direction;  // +1 down, -1 up, 0 both
};

// Pad keys and grey keys share make codes: "Pad8" and "Up" both give M::Up. The name alone
// therefore means the pad key, and a script needs the '*' to get the grey one.
MakeCode named(const std::string& name) {
  static const std::pair<const char*, MakeCode> kNames[] = {
      {"LShift", M::LeftShift},
      {"RShift", M::RightShift},
      {"Ctrl", M::Ctrl},
      {"Alt", M::Alt},
      {"Caps", M::CapsLock},
      {"Num", M::NumLock},
      {"Scroll", M::ScrollLock},
      {"a", M::A},
      {"b", M::B},
      {"1", M::Digit1},
      {"6", M::Digit6},
      {"Minus", M::Minus},
      {"[", M::LeftBracket},
      {"\\", M::Backslash},
      {"]", M::RightBracket},
      {"`", M::Grave},
      {"Pad6", M::Right},
      {"Pad5", M::Pad5},
      {"Pad8", M::Up},
      {"Pad0", M::Ins},
      {"Pad7", M::Home},
      {"Pad2", M::Down},
      {"PadPlus", M::PadPlus},
      {"Up", M::Up},
      {"Home", M::Home},
      {"Ins", M::Ins},
      {"Enter", M::Enter},
      {"Slash", M::Slash},
      {"F1", M::F1},
  };
  for (const auto& [n, make] : kNames)
    if (name == n) return make;
  // A fatal assertion cannot be used in a function that returns a value, so an unknown name
  // records a failure and the script goes on with M::None.
  ADD_FAILURE() << "no key " << name;
  return M::None;
}

// Plays a script on pc word by word and returns what the buffer holds, as "character/scan" pairs
// in decimal. Held keys and locks stay in pc between calls, so a second script carries on from
// where the first one stopped.
std::string afterEvents(const std::string& script, SimulatedPc& pc) {
  std::istringstream words(script);
  std::string word;
  while (words >> word) {
    int direction = 0;
    if (word[0] == '+' || word[0] == '-') {
      direction = word[0] == '+' ? 1 : -1;
      // The sign comes off first and the star after it: "-Ctrl*" becomes the name "Ctrl", grey,
      // going up.
      word = word.substr(1);
    }
    const bool grey = word.back() == '*';
    if (grey) word.pop_back();
    const MakeCode make = named(word);
    // Direction 0 passes both this test and the next, which makes a bare name a full press.
    if (direction >= 0) pc.keyDown(make, grey);
    if (direction <= 0) pc.keyUp(make, grey);
  }
  return queued(pc);
}

struct Case {
  const char* what;
  const char* events;
  const char* stored;
};

// Each case plays one script and compares everything it stored. In the Alt entries each pad digit
// multiplies the number so far by ten and adds itself: 6, 5 gives 65, and 2, 5, 7 gives 257, which
// a byte keeps as 257 - 256 = 1.
TEST(BiosKeyboard, MakeAndBreakCodes) {
  const Case cases[] = {
      {"a key alone", "a", "97/30"},
      {"Shift, Ctrl, Alt and the locks alone store nothing", "LShift RShift Ctrl Alt Ctrl* Alt*",
       ""},
      {"Shift held", "+LShift a -LShift a", "65/30 97/30"},
      {"either Shift", "+RShift a -RShift", "65/30"},
      {"Ctrl held", "+Ctrl a -Ctrl", "1/30"},
      {"right Ctrl (grey) is Ctrl too", "+Ctrl* a -Ctrl*", "1/30"},
      {"Ctrl stays down while the other Ctrl is", "+Ctrl +Ctrl* -Ctrl a -Ctrl* a", "1/30 97/30"},
      {"Alt held", "+Alt a -Alt", "0/30"},
      {"Alt wins over Ctrl", "+Ctrl +Alt a -Alt -Ctrl", "0/30"},
      {"a held key repeats", "+a +a +a -a", "97/30 97/30 97/30"},
      {"Alt + pad 6 5 stores A when Alt goes up", "+Alt Pad6 Pad5", ""},
      {"... and then it does", "+Alt Pad6 Pad5 -Alt", "65/0"},
      {"the number is kept in a byte: 257 is 1", "+Alt Pad2 Pad5 Pad7 -Alt", "1/0"},
      {"Alt + pad 0 alone stores nothing", "+Alt Pad0 -Alt", ""},
      {"each Alt entry starts afresh", "+Alt Pad6 Pad5 -Alt +Alt Pad6 Pad6 -Alt", "65/0 66/0"},
      {"Alt with the pad's + has a key of its own", "+Alt PadPlus -Alt", "240/78"},
      {"Alt + grey Home is a key, not a digit", "+Alt Home* -Alt", "0/151"},
      {"Ctrl-Alt with a pad digit is not an entry", "+Ctrl +Alt Pad7 -Alt -Ctrl", ""},
      {"Caps Lock: letters shifted", "Caps a +LShift a -LShift", "65/30 97/30"},
      {"Caps Lock leaves digits alone", "Caps 1", "49/2"},
      // Only the letters, though [ \ ] ` and Shift's ^ _ lie between A and z
      // (SeaBIOS under QEMU stores the same).
      {"Caps Lock leaves the punctuation alone", "Caps [ \\ ] `", "91/26 92/43 93/27 96/41"},
      {"and Shift with it", "Caps +LShift [ \\ ] ` 6 Minus -LShift",
       "123/26 124/43 125/27 126/41 94/7 95/12"},
      {"Caps Lock toggles once however long it is held", "+Caps +Caps +Caps -Caps a", "65/30"},
      {"a repeat is no second toggle", "+Caps +Caps -Caps a", "65/30"},
      {"nor for Num Lock", "+Num +Num -Num Pad8", "56/72"},
      {"and off again", "Caps Caps a", "97/30"},
      {"Caps Lock does nothing with Ctrl", "Caps +Ctrl a -Ctrl", "1/30"},
      {"Num Lock: the pad types digits", "Num Pad8 +LShift Pad8 -LShift", "56/72 0/72"},
      {"Num Lock leaves the grey keys alone", "Num Up*", "224/72"},
      {"grey keys", "Up* Home* Ins* Enter* Slash*", "224/72 224/71 224/82 13/224 47/224"},
      {"grey keys with Ctrl", "+Ctrl Up* Enter* Slash* -Ctrl", "224/141 10/224 0/149"},
      {"grey keys with Alt", "+Alt Up* Enter* -Alt", "0/152 0/166"},
      {"Ctrl + Scroll Lock is Ctrl-Break", "+Ctrl Scroll -Ctrl", "0/0"},
      {"unarmed F1 is a keystroke", "F1", "0/59"},
  };
  for (const Case& c : cases) {
    // A new PC for each case, or a lock left on by one script would change the letters and digits
    // of the next.
    SimulatedPc pc;
    EXPECT_EQ(afterEvents(c.events, pc), c.stored) << c.what;
  }
}

TEST(BiosKeyboard, TheDataAreaHoldsTheShiftAndLockState) {
  SimulatedPc pc;
  // Num and Caps are tapped, so only their lock bits remain; left Shift, right Ctrl and left Alt
  // stay down for the checks below.
  afterEvents("+LShift +Ctrl* Num Caps +Alt", pc);
  // The Ctrl bit is set here though only the right Ctrl is down. Which side is held shows in the
  // two bytes checked next.
  EXPECT_EQ(pc.peek(kShiftFlagsAddress),
            kLeftShiftDown | kCtrlDown | kAltDown | kNumLockOn | kCapsLockOn);
  EXPECT_EQ(pc.peek(kShiftKeysAddress), kLeftAltDown);
  EXPECT_EQ(pc.peek(kKeyModesAddress), kRightCtrlDown);
  // Ctrl has to go up before the pad key, because a pad digit with Ctrl and Alt both held starts
  // no entry. The left Shift still held does not prevent it.
  afterEvents("-Ctrl* Pad6", pc);
  EXPECT_EQ(pc.peek(kAltNumberAddress), 6);
  // Letting Alt go ends the entry, which also sets the number back to 0 for the next one.
  afterEvents("-Alt -LShift", pc);
  EXPECT_EQ(pc.peek(kShiftFlagsAddress), kNumLockOn | kCapsLockOn);
  EXPECT_EQ(pc.peek(kAltNumberAddress), 0);
  afterEvents("+Scroll +Scroll", pc);  // held: on once, its key down
  EXPECT_EQ(pc.peek(kShiftFlagsAddress), kNumLockOn | kCapsLockOn | kScrollLockOn);
  EXPECT_EQ(pc.peek(kShiftKeysAddress), kScrollLockKeyDown);
  // Releasing the key clears its key-down bit; the lock itself was switched by the press.
  afterEvents("-Scroll", pc);
  EXPECT_EQ(pc.peek(kShiftKeysAddress), 0);
}

// A lock set from outside, as a browser reports it, acts like one the lock
// key turned on, and setting it again leaves it on.
TEST(BiosKeyboard, LocksSetFromOutside) {
  // The events in before run first, then the lock is set to on as many times as times says, and
  // stored is what the later events must leave in the buffer.
  struct LockCase {
    const char* what;
    const char* before;  // events first
    uint8_t lock;
    bool on;
    int times;
    const char* events;
    const char* stored;
  };
  const LockCase cases[] = {
      {"Num Lock set: the pad types digits", "", kNumLockOn, true, 1, "Pad8 Up*", "56/72 224/72"},
      {"set twice is still on", "", kNumLockOn, true, 2, "Pad8", "56/72"},
      {"cleared after the key turned it on", "Num", kNumLockOn, false, 1, "Pad8", "0/72"},
      {"Caps Lock set: letters shifted", "", kCapsLockOn, true, 1, "a 1", "65/30 49/2"},
      {"Caps Lock cleared", "Caps", kCapsLockOn, false, 1, "a", "97/30"},
      {"the lock key toggles from the state set", "", kNumLockOn, true, 1, "Num Pad8", "0/72"},
  };
  for (const LockCase& c : cases) {
    SimulatedPc pc;
    afterEvents(c.before, pc);
    // Repeating the call tells setting from toggling: a toggle would be off again after the second
    // time.
    for (int i = 0; i < c.times; ++i) pc.setLock(c.lock, c.on);
    EXPECT_EQ(afterEvents(c.events, pc), c.stored) << c.what;
    // With the Num Lock and Caps Lock bits masked out nothing may be left, so setting a lock must
    // not mark a Shift, Ctrl or Alt as held.
    EXPECT_EQ(pc.peek(kShiftFlagsAddress) & ~(kNumLockOn | kCapsLockOn), 0) << c.what;
  }
}

TEST(BiosKeyboard, InsertTogglesTheInsertStateWhereItIsInsert) {
  SimulatedPc pc;
  afterEvents("Ins*", pc);
  EXPECT_TRUE(pc.peek(kShiftFlagsAddress) & kInsertOn);
  // The state is on at this point, so one toggle turns it off, while counting the repeat as well
  // would turn it on again.
  afterEvents("+Ins +Ins -Ins", pc);  // a held key toggles once
  EXPECT_FALSE(pc.peek(kShiftFlagsAddress) & kInsertOn);
  afterEvents("Num Ins", pc);  // the pad's 0 with Num Lock on types a digit
  EXPECT_FALSE(pc.peek(kShiftFlagsAddress) & kInsertOn);
}

TEST(BiosKeyboard, ArmedFunctionKeysAreCommandsNotKeys) {
  SimulatedPc pc;
  pc.functionKeys().arm(1);
  // Alt is held to show that a modifier does not turn an armed key back into a keystroke: the
  // press is left pending and the buffer stays empty.
  afterEvents("+Alt F1 -Alt", pc);
  EXPECT_EQ(queued(pc), "");
  EXPECT_TRUE(pc.functionKeys().pending(1));
}

// Every press of tests/dos/key_survey.sh, made the way xdotool makes it
// (modifier down, key down and up, modifier up), stores on the simulated
// PC what DOSBox's BIOS stored.
TEST(BiosKeyboard, EverySurveyedPressStoresWhatDosBoxStored) {
  std::ifstream in(TA_DOSBOX_REFERENCE);
  // Stops at once when the reference cannot be opened, since the loop below would then compare
  // nothing.
  ASSERT_TRUE(in) << TA_DOSBOX_REFERENCE;
  // The make code does not tell a grey key from its pad twin, so the key's name in the survey has
  // to decide it.
  const std::vector<std::string> greyNames = {"Insert", "Delete", "Home",     "End",
                                              "Prior",  "Next",   "Up",       "Down",
                                              "Left",   "Right",  "KP_Enter", "KP_Divide"};
  std::string line, differences;
  int presses = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string press, make, modifier, first, second;
    ASSERT_TRUE(fields >> press >> make >> modifier >> first) << line;
    // A "-" stands for a press that stored nothing, and such a line needs no second byte.
    if (first != "-") {
      ASSERT_TRUE(fields >> second) << line;
    }
    // Drops a modifier written before the '+', so that "modifier+Home" is looked up as "Home"; a
    // press without '+' is taken whole.
    const std::string key =
        press.substr(press.find('+') == std::string::npos ? 0 : press.find('+') + 1);
    const bool grey = std::find(greyNames.begin(), greyNames.end(), key) != greyNames.end();
    const MakeCode held = modifier == "S"   ? M::LeftShift
                          : modifier == "C" ? M::Ctrl
                          : modifier == "A" ? M::Alt
                                            : M::None;
    SimulatedPc pc;
    if (held != M::None) pc.keyDown(held);
    pc.keyDown(static_cast<MakeCode>(std::stoi(make)), grey);
    pc.keyUp(static_cast<MakeCode>(std::stoi(make)), grey);
    if (held != M::None) pc.keyUp(held);
    // The reference gives the stored bytes in hexadecimal and queued() gives decimal, so "61" and
    // "1e" become "97/30". The make code above is read as decimal.
    const std::string expected = first == "-"
                                     ? ""
                                     : std::to_string(std::stoi(first, nullptr, 16)) + "/" +
                                           std::to_string(std::stoi(second, nullptr, 16));
    // Mismatches are gathered instead of asserted one by one, so a single run lists every press
    // that differs.
    if (queued(pc) != expected)
      differences += press + ": DOSBox " + expected + ", simulated " + queued(pc) + "\n";
    ++presses;
  }
  // Guards against a reference that is cut short or holds little but comments, which would
  // otherwise pass with hardly a press compared.
  EXPECT_GT(presses, 300);
  EXPECT_EQ(differences, "");
}

}  // namespace
}  // namespace ta::test
