#include "term/input/event_text.h"

#include <stdio.h>

#include "sim/bios_key_table.h"

namespace ta::term {

namespace {

// By make code; the pad's keys by their digit, which with Num Lock off are
// the cursor keys the grey ones are.
constexpr const char* kKeyNames[] = {
    "",      "Esc",   "1",          "2",     "3",     "4",        "5",           "6",
    "7",     "8",     "9",          "0",     "-",     "=",        "Backspace",   "Tab",
    "Q",     "W",     "E",          "R",     "T",     "Y",        "U",           "I",
    "O",     "P",     "[",          "]",     "Enter", "Ctrl",     "A",           "S",
    "D",     "F",     "G",          "H",     "J",     "K",        "L",           ";",
    "'",     "`",     "Left Shift", "\\",    "Z",     "X",        "C",           "V",
    "B",     "N",     "M",          ",",     ".",     "/",        "Right Shift", "pad *",
    "Alt",   "Space", "Caps Lock",  "F1",    "F2",    "F3",       "F4",          "F5",
    "F6",    "F7",    "F8",         "F9",    "F10",   "Num Lock", "Scroll Lock", "pad 7",
    "pad 8", "pad 9", "pad -",      "pad 4", "pad 5", "pad 6",    "pad +",       "pad 1",
    "pad 2", "pad 3", "pad 0",      "pad .", "SysRq", "",         "102nd key",   "F11",
    "F12",
};
static_assert(sizeof kKeyNames / sizeof *kKeyNames == codeOf(kHighestMakeCode) + 1);

// The grey keys that are not the pad's twins by name.
struct GreyName {
  MakeCode make;
  const char* name;
};
constexpr GreyName kGreyNames[] = {
    {MakeCode::Enter, "pad Enter"}, {MakeCode::Ctrl, "right Ctrl"},
    {MakeCode::Slash, "pad /"},     {MakeCode::PadStar, "Print Screen"},
    {MakeCode::Alt, "right Alt"},   {MakeCode::Home, "Home"},
    {MakeCode::Up, "Up"},           {MakeCode::PgUp, "Page Up"},
    {MakeCode::Left, "Left"},       {MakeCode::Right, "Right"},
    {MakeCode::End, "End"},         {MakeCode::Down, "Down"},
    {MakeCode::PgDn, "Page Down"},  {MakeCode::Ins, "Insert"},
    {MakeCode::Del, "Delete"},
};

void appendModifiers(uint8_t modifiers, std::string& out) {
  if (modifiers & ta::sim::kShift) out += "Shift+";
  if (modifiers & ta::sim::kCtrl) out += "Ctrl+";
  if (modifiers & ta::sim::kAlt) out += "Alt+";
}

bool isModifierKey(MakeCode make) {
  return make == MakeCode::LeftShift || make == MakeCode::RightShift || make == MakeCode::Ctrl ||
         make == MakeCode::Alt;
}

void appendLocks(uint8_t locks, std::string& out) {
  const bool caps = (locks & kCapsLockReported) && (locks & kCapsLockReportedOn);
  const bool num = (locks & kNumLockReported) && (locks & kNumLockReportedOn);
  if (!caps && !num) return;
  out += caps && num ? " (Caps Lock, Num Lock on)" : caps ? " (Caps Lock on)" : " (Num Lock on)";
}

}  // namespace

const char* keyName(MakeCode make, bool grey) {
  if (make > kHighestMakeCode) return "";
  if (grey)
    for (const GreyName& g : kGreyNames)
      if (g.make == make) return g.name;
  return kKeyNames[codeOf(make)];
}

void appendEventText(const InputEvent& e, std::string& out) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::kKey:
    case K::kKeyDown:
    case K::kKeyUp:
      // A modifier key going down or up names itself; the others with
      // what is held.
      if (!isModifierKey(e.makeCode)) appendModifiers(e.modifiers, out);
      out += keyName(e.makeCode, e.grey);
      appendLocks(e.locks, out);
      return;
    case K::kCharacter: {
      char text[16];
      snprintf(text, sizeof text, "character %u", e.character);
      out += text;
      return;
    }
    case K::kCtrlBreak:
      out += "Ctrl+Pause";
      return;
    case K::kRefused:
      out += "a character code page 437 lacks";
      return;
    case K::kUnknown:
      out += "unknown";
      return;
    case K::kPasteStart:
      out += "paste begins";
      return;
    case K::kPasteEnd:
      out += "paste ends";
      return;
    case K::kKittyAnswer:
      out += "answer: the kitty protocol";
      return;
    case K::kVersionAnswer:
      out += "answer: ";
      out += e.text.view();
      return;
    case K::kDeviceAnswer:
      out += "answer: device attributes ";
      out += e.text.view();
      return;
  }
}

}  // namespace ta::term
