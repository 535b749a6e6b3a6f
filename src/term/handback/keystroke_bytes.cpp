#include "term/handback/keystroke_bytes.h"

#include "decode/keystroke_text.h"
#include "platform/function_key_events.h"
#include "sim/bios_key_table.h"
#include "term/input/key_tables.h"
#include "term/screen/utf8.h"

namespace ta::term {

namespace {

using ta::sim::kAlt;
using ta::sim::kCtrl;
using ta::sim::kShift;

using M = MakeCode;

// The key and modifiers that make the BIOS store exactly these two bytes;
// the fewest modifiers first, as the BIOS ranks them.
PcKey keyStoring(uint8_t character, uint8_t scan) {
  constexpr uint8_t kOrder[] = {0, kShift, kCtrl, kAlt};
  for (uint8_t mods : kOrder)
    for (bool grey : {false, true})
      for (int code = 1; code <= codeOf(kHighestMakeCode); ++code) {
        const MakeCode make = static_cast<MakeCode>(code);
        const ta::sim::StoredKey stored = ta::sim::biosKeyFor(make, mods, grey);
        if (stored.character == character && stored.scan == scan) return PcKey{make, mods, grey};
      }
  return PcKey{};
}

// A grey key and its twin on the pad send the same in xterm's encoding.
bool sameKey(const PcKey& a, const PcKey& b) {
  return a.makeCode == b.makeCode && a.modifiers == b.modifiers;
}

std::string modifierParameter(uint8_t mods) {
  int m = 1;
  if (mods & kShift) m += 1;
  if (mods & kAlt) m += 2;
  if (mods & kCtrl) m += 4;
  return std::to_string(m);
}

// The byte an ESC goes before for Alt with a key that types one.
uint8_t altByteFor(MakeCode makeCode) {
  if (makeCode == M::Backspace) return 0x7F;
  const uint8_t c = unshiftedCharacter(makeCode);
  if (c != 0) return c;
  for (int b = 0; b < 0x20; ++b)  // Esc, Tab and Enter
    if (keyForAscii(static_cast<uint8_t>(b)) == PcKey{makeCode, 0}) return static_cast<uint8_t>(b);
  return 0;
}

std::string sequenceFor(PcKey key) {
  const uint8_t mods = key.modifiers;
  // F1-F4 unmodified are SS3 P to S.
  const int commandKey = commandKeyOf(key.makeCode, key.grey);
  if (commandKey != 0 && mods == 0)
    return std::string("\x1bO") + static_cast<char>('P' + commandKey - 1);
  for (const SequenceKey& e : csiLetterKeys())
    if (sameKey(e.key, key)) return std::string("\x1b[") + static_cast<char>(e.code);
  const PcKey bare{key.makeCode, 0};
  for (const SequenceKey& e : csiLetterKeys())
    if (sameKey(e.key, bare)) {
      if (mods == 0) return std::string("\x1b[") + static_cast<char>(e.code);
      return "\x1b[1;" + modifierParameter(mods) + static_cast<char>(e.code);
    }
  for (const SequenceKey& e : tildeKeys())
    if (sameKey(e.key, bare)) {
      const std::string number = std::to_string(e.code);
      if (mods == 0) return "\x1b[" + number + "~";
      return "\x1b[" + number + ";" + modifierParameter(mods) + "~";
    }
  if (mods & kAlt) {
    const uint8_t b = altByteFor(key.makeCode);
    if (b != 0) return std::string("\x1b") + static_cast<char>(b);
  }
  // Ctrl-2 stores 0 and 3, the NUL character, which terminals send for Ctrl-@.
  if ((mods & kCtrl) && unshiftedCharacter(key.makeCode) == '2') return std::string(1, '\0');
  return {};
}

}  // namespace

std::string terminalBytesFor(uint8_t character, uint8_t scan) {
  if (!isKeyWithoutCharacter(character, scan)) {
    if (scan == codeOf(M::Backspace) && character == 8) return "\x7f";
    if (scan == codeOf(M::Backspace) && character == 127) return "\x08";
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    std::string utf8;
    appendCodePage437(utf8, character);
    return utf8;
  }
  if (character == 0 && scan == 0) return {};  // Ctrl-Break: no terminal key sends it
  const PcKey key = keyStoring(character, scan);
  return key.exists() ? sequenceFor(key) : std::string();
}

std::string commandLineText(uint8_t character, uint8_t scan) {
  if (isKeyWithoutCharacter(character, scan) || character < 0x20 || character == 0x7F) return {};
  std::string text;
  appendCodePage437(text, character);
  return text;
}

std::string terminalInputListing(const std::string& bytes) {
  std::string s;
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
      s += '^';
      s += static_cast<char>(b ^ 0x40);
    } else {
      s += c;
    }
  }
  return s;
}

std::string keystrokeListing(uint8_t character, uint8_t scan) {
  std::string listing;
  appendCodePage437(listing, describeKeystroke(character, scan).text());
  return listing;
}

}  // namespace ta::term
