// Only F1-F4, with any of Shift, Ctrl and Alt, start commands: no other key
// decodes to them, in any of the ways the key reader reads keys, nor anything
// the surveyed terminals sent for the key survey's presses in the modes the
// program asks them for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decoded_keys.h"
#include "hex_bytes.h"
#include "platform/function_key_events.h"
#include "term/input/key_reader.h"

namespace ta::term {
namespace {

using test::decode;
using test::hex;

int commandKeysIn(const std::vector<InputEvent>& events) {
  int n = 0;
  for (const InputEvent& e : events)
    if ((e.kind == InputEvent::Kind::kKey || e.kind == InputEvent::Kind::kKeyDown) &&
        commandKeyOf(e.makeCode, e.grey) != 0)
      ++n;
  return n;
}

const std::string kEsc = "\x1b";
const std::string kCsi = kEsc + "[";
// The numbers before '~' (and rxvt's '$', '^', '@') that are F1-F4.
constexpr int kCommandNumbers[] = {11, 12, 13, 14, 25, 26};
constexpr char kRxvtFinals[] = {'$', '^', '@'};
bool isCommandNumber(int n) {
  for (int c : kCommandNumbers)
    if (c == n) return true;
  return false;
}

// Every form a terminal sends F1-F4 in, with and without modifiers, Alt as
// a prefix included. The bare CSI P, Q, R and S only where the kitty
// protocol is on.
std::vector<std::string> functionKeyForms(KeyReporting reporting) {
  std::vector<std::string> forms;
  for (char f : {'P', 'Q', 'R', 'S'}) {
    forms.push_back(kEsc + "O" + f);
    for (int m = 2; m <= 8; ++m) {
      forms.push_back(kEsc + "O" + std::to_string(m) + f);
      forms.push_back(kCsi + "1;" + std::to_string(m) + f);
    }
    if (reporting == KeyReporting::kKitty) {
      forms.push_back(kCsi + f);
      forms.push_back(kCsi + "1;1:2" + f);  // a repeat
    }
  }
  // The old F1-F4, and rxvt's Shift-F3 and Shift-F4 (F13, F14); rxvt's
  // forms with Shift, Ctrl, Ctrl and Shift.
  for (int n : kCommandNumbers) {
    forms.push_back(kCsi + std::to_string(n) + "~");
    for (int m = 2; m <= 8; ++m)
      forms.push_back(kCsi + std::to_string(n) + ";" + std::to_string(m) + "~");
    for (char f : kRxvtFinals) forms.push_back(kCsi + std::to_string(n) + f);
  }
  for (char f : {'A', 'B', 'C', 'D'}) forms.push_back(kCsi + "[" + f);
  const size_t plain = forms.size();
  for (size_t i = 0; i < plain; ++i) forms.push_back(kEsc + forms[i]);
  return forms;
}

// Every other sequence the key reader's tables and rules know, and more: each
// final byte, tilde number, kitty code and xterm modifyOtherKeys code, with
// modifiers and, for the kitty forms, event types; every byte, alone and
// after ESC.
std::vector<std::string> otherForms(KeyReporting reporting) {
  std::vector<std::string> forms;
  for (int b = 0; b < 0x80; ++b) {
    forms.push_back(std::string(1, static_cast<char>(b)));
    if (b != 'P' && b != 'O' && b != '[') forms.push_back(kEsc + static_cast<char>(b));
  }
  const auto withModifiers = [&](const std::string& lead, const std::string& final) {
    forms.push_back(lead + final);
    for (int m = 1; m <= 16; ++m) {
      forms.push_back(lead + (lead == kCsi ? "1;" : ";") + std::to_string(m) + final);
      for (int e = 1; e <= 3; ++e)
        forms.push_back(lead + (lead == kCsi ? "1;" : ";") + std::to_string(m) + ":" +
                        std::to_string(e) + final);
    }
  };
  for (int f = 0x40; f <= 0x7E; ++f) {
    const std::string final(1, static_cast<char>(f));
    const bool functionKey = f == 'P' || f == 'Q' || f == 'R' || f == 'S';
    if (f != 'u' && f != '~' && f != '[') {
      if (!functionKey) {
        withModifiers(kCsi, final);
      } else if (reporting != KeyReporting::kKitty) {
        forms.push_back(kCsi + final);  // bare: st's Delete, or nothing
      }
      if (!functionKey) forms.push_back(kEsc + "O" + final);
    }
    if (f < 'A' || f > 'D') forms.push_back(kCsi + "[" + final);
  }
  for (int n = 0; n <= 40; ++n) {
    if (isCommandNumber(n)) continue;
    withModifiers(kCsi + std::to_string(n), "~");
    for (char f : kRxvtFinals) forms.push_back(kCsi + std::to_string(n) + f);
  }
  std::vector<uint32_t> codes;
  for (uint32_t c = 0; c < 0x80; ++c) codes.push_back(c);
  for (uint32_t c = 57344; c <= 57454; ++c) codes.push_back(c);
  for (uint32_t c : {0xE9u, 0x20ACu, 0x2591u}) codes.push_back(c);
  for (uint32_t c : codes) {
    withModifiers(kCsi + std::to_string(c), "u");
    forms.push_back(kCsi + std::to_string(c) + ":" + std::to_string(c) + ":" + std::to_string(c) +
                    ";2u");
    for (int m = 1; m <= 8; ++m)
      forms.push_back(kCsi + "27;" + std::to_string(m) + ";" + std::to_string(c) + "~");
  }
  return forms;
}

const KeyReporting kModes[] = {
    KeyReporting::kDefault, KeyReporting::kXterm,  KeyReporting::kKitty, KeyReporting::kTmux,
    KeyReporting::kKonsole, KeyReporting::kMlterm, KeyReporting::kVte};

const char* nameOf(KeyReporting reporting) {
  switch (reporting) {
    case KeyReporting::kXterm:
      return "xterm";
    case KeyReporting::kKitty:
      return "kitty";
    case KeyReporting::kTmux:
      return "tmux";
    case KeyReporting::kKonsole:
      return "konsole";
    case KeyReporting::kMlterm:
      return "mlterm";
    case KeyReporting::kVte:
      return "vte";
    case KeyReporting::kDefault:
      break;
  }
  return "default";
}

TEST(CommandKeys, FunctionKeyFormsAreTheCommandKeys) {
  for (KeyReporting mode : kModes)
    for (const std::string& form : functionKeyForms(mode))
      EXPECT_EQ(commandKeysIn(decode(form, mode)), 1) << nameOf(mode) << ": " << hex(form);
}

TEST(CommandKeys, NothingElseTheDecoderKnowsIsOne) {
  for (KeyReporting mode : kModes)
    for (const std::string& form : otherForms(mode))
      EXPECT_EQ(commandKeysIn(decode(form, mode)), 0) << nameOf(mode) << ": " << hex(form);
}

// What each terminal sent for the key survey's presses (none of them F1-F4),
// in the mode the program puts it in, alone and through tmux or screen, and
// xterm with Num Lock on and with the VT220 keyboard of its resources.
// Regenerated with tests/term/survey/run_survey.sh --update-sent all --all
// (and kitty-tmux, st-tmux, xterm-screen in place of all).
TEST(CommandKeys, NoneOfTheTerminalsSurveyedKeysIsOne) {
  struct Terminal {
    const char* name;
    KeyReporting mode;
  };
  for (const Terminal& t :
       {Terminal{"xterm", KeyReporting::kXterm}, Terminal{"xterm-numlock", KeyReporting::kXterm},
        Terminal{"xterm-vt220", KeyReporting::kXterm}, Terminal{"kitty", KeyReporting::kKitty},
        Terminal{"st", KeyReporting::kDefault}, Terminal{"urxvt", KeyReporting::kDefault},
        Terminal{"lxterminal", KeyReporting::kVte}, Terminal{"alacritty", KeyReporting::kDefault},
        Terminal{"konsole", KeyReporting::kKonsole}, Terminal{"mlterm", KeyReporting::kMlterm},
        Terminal{"xterm-tmux", KeyReporting::kTmux},
        Terminal{"xterm-tmux-extkeys", KeyReporting::kTmux},
        Terminal{"kitty-tmux", KeyReporting::kTmux}, Terminal{"st-tmux", KeyReporting::kTmux},
        Terminal{"xterm-screen", KeyReporting::kDefault}}) {
    std::ifstream in(std::string(TA_SURVEY_DIR) + "/sent_" + t.name + ".tsv");
    ASSERT_TRUE(in) << t.name;
    std::string line;
    int presses = 0;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string press, stored, sent;
      std::getline(fields, press, '\t');
      std::getline(fields, stored, '\t');
      std::getline(fields, sent, '\t');
      std::string bytes;
      for (size_t i = 0; sent != "-" && i + 1 < sent.size(); i += 2)
        bytes += static_cast<char>(std::stoi(sent.substr(i, 2), nullptr, 16));
      EXPECT_EQ(commandKeysIn(decode(bytes, t.mode)), 0) << t.name << " " << press;
      ++presses;
    }
    EXPECT_GT(presses, 300) << t.name;
  }
}

}  // namespace
}  // namespace ta::term
