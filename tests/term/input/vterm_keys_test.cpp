// The key reader against key sequences from libvterm's keyboard encoder, an
// xterm-compatible terminal implementation written by others: whatever it
// sends for a key must decode to what the PC BIOS stores for that key.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "decoded_keys.h"

namespace ta::term {
namespace {

class VtermKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    // The keyboard encoder reads the terminal's modes from its state.
    vterm_state_reset(vterm_obtain_state(vt_), 1);
  }
  void TearDown() override { vterm_free(vt_); }

  std::string output() {
    std::string bytes;
    char buffer[256];
    size_t n;
    while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
  }
  std::string key(VTermKey k, VTermModifier mod) {
    vterm_keyboard_key(vt_, k, mod);
    return output();
  }
  std::string unichar(uint32_t c, VTermModifier mod) {
    vterm_keyboard_unichar(vt_, c, mod);
    return output();
  }

  VTerm* vt_ = nullptr;
};

constexpr VTermModifier kNone = VTERM_MOD_NONE;
constexpr VTermModifier kShift = VTERM_MOD_SHIFT;
constexpr VTermModifier kCtrl = VTERM_MOD_CTRL;
constexpr VTermModifier kAlt = VTERM_MOD_ALT;

TEST_F(VtermKeyboard, NamedKeys) {
  struct Case {
    VTermKey key;
    VTermModifier mod;
    const char* stored;
  };
  const Case cases[] = {
      {VTERM_KEY_ENTER, kNone, "13/28"},    {VTERM_KEY_ENTER, kAlt, "0/28"},
      {VTERM_KEY_TAB, kNone, "9/15"},       {VTERM_KEY_TAB, kShift, "0/15"},
      {VTERM_KEY_BACKSPACE, kNone, "8/14"}, {VTERM_KEY_ESCAPE, kNone, "27/1"},
      {VTERM_KEY_UP, kNone, "224/72"},      {VTERM_KEY_DOWN, kNone, "224/80"},
      {VTERM_KEY_LEFT, kNone, "224/75"},    {VTERM_KEY_RIGHT, kNone, "224/77"},
      {VTERM_KEY_INS, kNone, "224/82"},     {VTERM_KEY_DEL, kNone, "224/83"},
      {VTERM_KEY_HOME, kNone, "224/71"},    {VTERM_KEY_END, kNone, "224/79"},
      {VTERM_KEY_PAGEUP, kNone, "224/73"},  {VTERM_KEY_PAGEDOWN, kNone, "224/81"},
      {VTERM_KEY_LEFT, kCtrl, "224/115"},   {VTERM_KEY_RIGHT, kCtrl, "224/116"},
      {VTERM_KEY_END, kCtrl, "224/117"},    {VTERM_KEY_PAGEDOWN, kCtrl, "224/118"},
      {VTERM_KEY_HOME, kCtrl, "224/119"},   {VTERM_KEY_PAGEUP, kCtrl, "224/132"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::storedFor(key(c.key, c.mod)), c.stored) << "key " << c.key << " mod " << c.mod;
}

// In application keypad mode the numeric pad comes apart from the main keys;
// the digits come with Num Lock on, which on the PC's pad is Shift. The
// pad's Enter is a grey key of the PC's.
TEST_F(VtermKeyboard, NumericPadInApplicationMode) {
  const char deckpam[] = "\x1b=";
  vterm_input_write(vt_, deckpam, sizeof deckpam - 1);
  struct Case {
    VTermKey key;
    const char* stored;
  };
  const Case cases[] = {
      {VTERM_KEY_KP_0, "82+S"},   {VTERM_KEY_KP_1, "79+S"},      {VTERM_KEY_KP_5, "76+S"},
      {VTERM_KEY_KP_9, "73+S"},   {VTERM_KEY_KP_PERIOD, "83+S"}, {VTERM_KEY_KP_ENTER, "28g"},
      {VTERM_KEY_KP_MINUS, "74"}, {VTERM_KEY_KP_PLUS, "78"},     {VTERM_KEY_KP_MULT, "55"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::pressesFor(key(c.key, kNone)), c.stored) << "key " << c.key;
}

TEST_F(VtermKeyboard, FunctionKeysWithEachModifier) {
  struct Row {
    VTermModifier mod;
    int firstOfF1ToF10;
    int f11;
    int f12;
  };
  const Row rows[] = {
      {kNone, 59, 133, 134},
      {kShift, 84, 135, 136},
      {kCtrl, 94, 137, 138},
      {kAlt, 104, 139, 140},
  };
  for (const Row& r : rows) {
    for (int n = 1; n <= 10; ++n)
      EXPECT_EQ(test::storedFor(key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), r.mod)),
                "0/" + std::to_string(r.firstOfF1ToF10 + n - 1))
          << "F" << n << " mod " << r.mod;
    EXPECT_EQ(test::storedFor(key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(11)), r.mod)),
              "0/" + std::to_string(r.f11))
        << "F11 mod " << r.mod;
    EXPECT_EQ(test::storedFor(key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(12)), r.mod)),
              "0/" + std::to_string(r.f12))
        << "F12 mod " << r.mod;
  }
}

TEST_F(VtermKeyboard, Characters) {
  struct Case {
    uint32_t c;
    VTermModifier mod;
    const char* stored;
  };
  const Case cases[] = {
      {'a', kNone, "97/30"},    {'A', kShift, "65/30"}, {'z', kNone, "122/44"},
      {'5', kNone, "53/6"},     {'%', kShift, "37/6"},  {' ', kNone, "32/57"},
      {'a', kCtrl, "1/30"},     {'z', kCtrl, "26/44"},  {'h', kCtrl, "8/35"},
      {'i', kCtrl, "9/23"},     {'j', kCtrl, "10/36"},  {'m', kCtrl, "13/50"},
      {'[', kCtrl, "27/26"},    {'\\', kCtrl, "28/43"}, {']', kCtrl, "29/27"},
      {'^', kCtrl, "30/7"},     {'_', kCtrl, "none"},   {'2', kCtrl, "0/3"},
      {'a', kAlt, "0/30"},      {'q', kAlt, "0/16"},    {'1', kAlt, "0/120"},
      {'0', kAlt, "0/129"},     {'-', kAlt, "0/130"},   {'=', kAlt, "0/131"},
      {0xE9, kNone, "130/0"},    // é
      {0x2591, kNone, "176/0"},  // ░
      {0x20AC, kNone, "bell"},   // €
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::storedFor(unichar(c.c, c.mod)), c.stored)
        << "U+" << std::hex << c.c << " mod " << std::dec << c.mod;
}

}  // namespace
}  // namespace ta::term
