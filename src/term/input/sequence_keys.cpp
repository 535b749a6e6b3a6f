#include "term/input/sequence_keys.h"

#include "sim/bios_key_table.h"
#include "sim/code_page_437.h"
#include "term/input/key_tables.h"
#include "term/input/layout_keys.h"

namespace ta::term {

namespace {

using ta::sim::kAlt;
using ta::sim::kCtrl;
using ta::sim::kShift;
using Kind = SequenceToken::Kind;

static_assert(AnswerText::kCapacity >= SequenceTokenizer::kMaxAnswer,
              "an answer's text fits whole");

// The kitty protocol's event types, its parameter after the modifiers (a
// press when there is none).
enum class KittyEvent : uint32_t { kPress = 1, kRepeat = 2, kRelease = 3 };

// xterm's modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl. The
// higher bits (Meta or Super, the lock keys) have no PC key.
uint8_t modifiersFromParameter(uint32_t m) {
  const uint32_t bits = m >= 1 ? m - 1 : 0;
  uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & 2) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

class Meaning {
 public:
  Meaning(const SequenceToken& token, const KeyReadingMode& mode, InputEvents& out)
      : t_(token), mode_(mode), out_(out) {}

  void add() {
    switch (t_.kind) {
      case Kind::kByte:
        byte();
        return;
      case Kind::kEscape:
        emitKey(PcKey{MakeCode::Esc, static_cast<uint8_t>(t_.alt ? kAlt : 0)});
        return;
      case Kind::kCharacter:
        emitCodePoint(t_.codePoint, 0);
        return;
      case Kind::kCsi:
        csi();
        return;
      case Kind::kSs3: {
        PcKey key = ss3Key();
        key.modifiers |=
            (t_.present[0][0] ? modifiersFromParameter(t_.values[0][0]) : 0) | (t_.alt ? kAlt : 0);
        emitKey(key);
        return;
      }
      case Kind::kLinuxConsole: {
        PcKey key = lookUp(linuxConsoleKeys(), t_.byte);
        key.modifiers |= t_.alt ? kAlt : 0;
        emitKey(key);
        return;
      }
      case Kind::kVersion:
        out_.add(InputEvent::answer(InputEvent::Kind::kVersionAnswer, t_.text));
        return;
    }
  }

 private:
  void byte() {
    const uint8_t b = t_.byte;
    if (t_.alt) {
      // Under modifyOtherKeys Alt with a key of the main block comes as a
      // sequence; ESC before - or / is the pad's key (mlterm's, whose pad
      // has no sequences of its own).
      if (mode_.otherKeysModified && (b == '-' || b == '/')) {
        emitKey(b == '-' ? PcKey{MakeCode::PadMinus, kAlt} : PcKey{MakeCode::Slash, kAlt, true});
        return;
      }
      emitKey(mode_.layout ? onLayout(b, kAlt, keyForAltAscii(b)) : keyForAltAscii(b));
      return;
    }
    if (b == '\n' && mode_.lineFeedIsEnter) {
      emitKey(PcKey{MakeCode::Enter, 0});
      return;
    }
    if (b == 0x08 && mode_.otherKeysModified) {
      emitKey(PcKey{MakeCode::Backspace, kCtrl});
      return;
    }
    const PcKey key = keyForAscii(b);
    if (mode_.layout && key.modifiers == kCtrl && b >= 1 && b <= 26) {
      emitKey(onLayout(static_cast<uint8_t>(b | 0x60), kCtrl, key));
      return;
    }
    if (mode_.layout && b >= 0x20 && b < 0x7F && emitLayoutPresses(b, 0)) return;
    emitKey(key);
  }

  // With --layout: the key that types `character` on the layout, with
  // Ctrl or Alt (which make it the BIOS's), or `otherwise`.
  PcKey onLayout(uint8_t character, uint8_t modifiers, PcKey otherwise) const {
    const PcKey key = layoutKey(*mode_.layout, character);
    return key.exists() ? PcKey{key.makeCode, modifiers} : otherwise;
  }

  // With --layout: the keys that type the character on it, the modifiers
  // the terminal named with the last; whether there were any.
  bool emitLayoutPresses(uint32_t codePoint, uint8_t modifiers) {
    const LayoutPresses presses = layoutPresses(*mode_.layout, codePoint);
    for (int i = 0; i < presses.count; ++i) {
      PcKey key = presses.keys[i];
      if (i == presses.count - 1) key.modifiers |= modifiers;
      emitKey(key);
    }
    return presses.count > 0;
  }

  // SS3 by its letter: the pad's Enter is Shift-Enter from Konsole, which
  // sends CR for its pad's Enter; rxvt's Ctrl with the cursor keys.
  PcKey ss3Key() const {
    if (t_.byte == 'M' && mode_.ss3EnterIsShiftEnter && !t_.present[0][0])
      return PcKey{MakeCode::Enter, kShift};
    const PcKey key = lookUp(ss3LetterKeys(), t_.byte);
    return key.exists() ? key : lookUp(rxvtSs3LetterKeys(), t_.byte);
  }

  // By the final byte: the answers (private ?), the kitty protocol's codes
  // (u), the numbered keys (~ and rxvt's $ ^ @), the lettered ones.
  void csi() {
    const uint8_t final = t_.byte;
    if (t_.privateMarker == '?') {
      if (final == 'u') out_.add(InputEvent::of(InputEvent::Kind::kKittyAnswer));
      if (final == 'c') out_.add(InputEvent::answer(InputEvent::Kind::kDeviceAnswer, t_.text));
      return;
    }
    if (t_.privateMarker != 0) return;
    const KittyEvent event = static_cast<KittyEvent>(t_.param(1, 1, 1));
    const uint8_t mods = modifiersFromParameter(t_.param(1, 0, 1)) | (t_.alt ? kAlt : 0);
    const uint8_t locks = lockField(1);
    if (final == 'u') {
      if (t_.present[0][0]) emitKittyCode(mods, event, locks);
      return;
    }
    if (final == '~') {
      const uint32_t number = t_.param(0, 0, 0);
      if (number == 27) {
        // xterm's modifyOtherKeys form: CSI 27 ; m ; code ~
        if (t_.present[2][0]) emitCodePoint(t_.values[2][0], mods);
        return;
      }
      // The bracketed paste's marks, around what was pasted.
      if ((number == 200 || number == 201) && !t_.present[1][0]) {
        out_.add(InputEvent::of(number == 200 ? InputEvent::Kind::kPasteStart
                                              : InputEvent::Kind::kPasteEnd));
        return;
      }
      PcKey key = lookUp(tildeKeys(), number);
      // Terminals keep Shift with the grey Insert for pasting (xterm, kitty
      // and st do), through tmux or screen too, and some Shift with the grey
      // Page Up and Page Down for scrolling: with Shift those come from the
      // pad.
      const bool paging = key.makeCode == MakeCode::PgUp || key.makeCode == MakeCode::PgDn;
      if (mods == kShift && (key.makeCode == MakeCode::Ins || (paging && mode_.shiftPagingFromPad)))
        key.grey = false;
      // VTE's terminals keep Ctrl with the grey Page Up and Page Down for
      // their tabs: with Ctrl they come from the pad.
      if (mode_.vte && mods == kCtrl && paging) key.grey = false;
      emitKeyEvent(key, mods, event, locks);
      return;
    }
    if (const uint8_t held = rxvtTildeModifiers(final); held != 0 && t_.present[0][0]) {
      PcKey key = lookUp(tildeKeys(), t_.values[0][0]);
      key.modifiers |= held | (t_.alt ? kAlt : 0);
      emitKey(key);
      return;
    }
    const PcKey editing = stEditingKey(final, t_.param(0, 0, 0));
    if (editing.exists() && !t_.present[1][0]) {
      emitKey(editing);
      return;
    }
    // Without parameters CSI P, Q, R and S are F1-F4 only in the kitty
    // protocol (kitty 0.26 sends F3 so, though its protocol names CSI 13 ~
    // too); st sends CSI P for its Delete keys, and nobody a key as CSI Q,
    // R or S (an answer to a cursor position request has both parameters).
    const bool bare = !t_.present[0][0] && !t_.present[1][0];
    if (bare && !mode_.kitty && (final == 'P' || final == 'Q' || final == 'R' || final == 'S')) {
      if (final == 'P') emitKeyEvent(PcKey{MakeCode::Del, 0, true}, mods, event, locks);
      return;
    }
    if (const PcKey rxvt = lookUp(rxvtCsiLetterKeys(), final); bare && rxvt.exists()) {
      emitKey(PcKey{rxvt.makeCode, static_cast<uint8_t>(rxvt.modifiers | mods), rxvt.grey});
      return;
    }
    emitKeyEvent(lookUp(csiLetterKeys(), final), mods, event, locks);
  }

  // The kitty protocol reports the locks among the modifiers: 64 Caps Lock,
  // 128 Num Lock, as bits of the parameter less one. With all keys reported
  // as codes it reports them with every key, so a key without the parameter
  // came with both locks off.
  uint8_t lockField(int field) const {
    if (!mode_.kitty) return 0;
    const uint32_t bits = t_.param(field, 0, 1) - 1;
    uint8_t locks = kCapsLockReported | kNumLockReported;
    if (bits & 64) locks |= kCapsLockReportedOn;
    if (bits & 128) locks |= kNumLockReportedOn;
    return locks;
  }

  void emitKey(PcKey key) {
    if (!key.exists()) return;
    if (key.makeCode == kPauseKey) {
      // Ctrl-Pause is Ctrl-Break; Pause alone only halts a PC, storing nothing.
      if (key.modifiers & kCtrl) out_.add(InputEvent::of(InputEvent::Kind::kCtrlBreak));
      return;
    }
    out_.add(InputEvent::key(key.makeCode, key.modifiers, key.grey));
  }

  // A key from a sequence, with the event type of the kitty protocol (a
  // repeat goes down again) and the locks it says are on, and what it
  // typed in the user's layout.
  void emitKeyEvent(PcKey key, uint8_t modifiers, KittyEvent event, uint8_t locks,
                    ta::sim::TypedCharacter typed = {}) {
    if (!key.exists()) return;
    if (!mode_.kitty) {
      if (event == KittyEvent::kRelease) return;
      key.modifiers |= modifiers;
      emitKey(key);
      return;
    }
    if (key.makeCode == kPauseKey) {
      if (event != KittyEvent::kRelease && (modifiers & kCtrl))
        out_.add(InputEvent::of(InputEvent::Kind::kCtrlBreak));
      return;
    }
    // The key as it is; what Shift, Ctrl and Alt do with it is the
    // keyboard's business, which follows them key by key.
    out_.add(event == KittyEvent::kRelease
                 ? InputEvent::up(key.makeCode, modifiers, key.grey, locks)
                 : InputEvent::down(key.makeCode, modifiers, key.grey, locks, typed));
  }

  // The character a kitty key typed: its code is the unshifted one, with
  // Shift its shifted code, but where the code is a capital already (a
  // letter composed with a dead key, whose shifted code is the bare
  // letter's). Caps Lock makes capitals of the letters, a-z and the
  // accented ones of Latin-1, and with Shift leaves them small.
  uint32_t kittyTyped(uint32_t code, uint8_t modifiers, uint8_t locks) const {
    const bool small =
        (code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7);
    const bool capsLock = (locks & kCapsLockReportedOn) != 0;
    if (!(modifiers & kShift)) return capsLock && small ? code - 0x20 : code;
    const bool capital = (code >= 0xC0 && code <= 0xDE && code != 0xD7) || code >= 0x100;
    if ((capsLock && small) || capital) return code;
    return t_.present[0][1] ? t_.values[0][1] : code;
  }

  // CSI code[:shifted[:base]] ; mods[:event] u, the kitty protocol's form.
  void emitKittyCode(uint8_t modifiers, KittyEvent event, uint8_t locks) {
    const uint32_t code = t_.values[0][0];
    if (!mode_.kitty) {
      if (event != KittyEvent::kRelease) emitCodePoint(code, modifiers);
      return;
    }
    // The key's place in the standard layout, where the terminal says it,
    // names the PC key whatever layout types on it; the key's own code (or
    // with Shift its shifted one) is the character the user's layout typed
    // with it, AltGr's among them (kitty reports no Alt for AltGr). With Alt
    // the key is the BIOS's, as under KEYB.
    const uint32_t base = t_.present[0][2] ? t_.values[0][2] : code;
    if (base < 0x80) {
      const PcKey key = keyForUnshiftedAscii(static_cast<uint8_t>(base));
      emitKeyEvent(PcKey{key.makeCode, 0, key.grey}, modifiers, event, locks,
                   modifiers & kAlt
                       ? ta::sim::TypedCharacter{}
                       : ta::sim::typedFromUnicode(kittyTyped(code, modifiers, locks)));
      return;
    }
    PcKey key = lookUp(kittyFunctionalKeys(), base);
    if (key.exists()) {
      // The pad's digits come with Num Lock on, its cursor keys with it off;
      // Num Lock, not Shift, makes the difference on the PC.
      if (base >= kKittyPadDigitsFirst && base <= kKittyPadDigitsLast)
        locks |= kNumLockReported | kNumLockReportedOn;
      if (base >= kKittyPadCursorFirst && base <= kKittyPadCursorLast)
        locks = static_cast<uint8_t>((locks | kNumLockReported) & ~kNumLockReportedOn);
      key.modifiers = 0;
      emitKeyEvent(key, modifiers, event, locks);
      return;
    }
    if (base >= 0xE000 && base <= 0xF8FF) return;
    // A character with no key of the US layout: typed as a character, once.
    if (event != KittyEvent::kRelease) emitCodePoint(code, 0);
  }

  void emitCodePoint(uint32_t codePoint, uint8_t modifiers) {
    // Named by its code, Backspace is 8 in mlterm's modifyOtherKeys, where
    // Ctrl-H is h with Ctrl, as everywhere.
    if (codePoint == 0x08) {
      emitKey(PcKey{MakeCode::Backspace, modifiers});
      return;
    }
    if (mode_.layout && codePoint >= 0x20 && codePoint != 0x7F) {
      const int character = ta::sim::characterOf(codePoint);
      if ((modifiers & (kCtrl | kAlt)) && character >= 0) {
        const PcKey key = layoutKey(*mode_.layout, static_cast<uint8_t>(character));
        if (key.exists()) {
          emitKey(PcKey{key.makeCode, modifiers});
          return;
        }
      } else if (!(modifiers & (kCtrl | kAlt)) && emitLayoutPresses(codePoint, modifiers)) {
        return;
      }
    }
    if (codePoint < 0x80) {
      // A character named with its modifiers: one that needs Shift, named
      // without it, is on a key that types it unshifted.
      PcKey key = modifiers & kShift ? keyForAscii(static_cast<uint8_t>(codePoint))
                                     : keyForUnshiftedAscii(static_cast<uint8_t>(codePoint));
      key.modifiers |= modifiers;
      emitKey(key);
      return;
    }
    PcKey key = lookUp(kittyFunctionalKeys(), codePoint);
    if (key.exists()) {
      key.modifiers |= modifiers;
      emitKey(key);
      return;
    }
    // Other private use codes are keys the PC does not have (media keys,
    // the modifiers themselves); they are dropped, not refused.
    if (codePoint >= 0xE000 && codePoint <= 0xF8FF) return;
    const int character = ta::sim::characterOf(codePoint);
    if (character < 0) {
      out_.add(InputEvent::of(InputEvent::Kind::kRefused));
      return;
    }
    out_.add(InputEvent::typed(static_cast<uint8_t>(character)));
  }

  const SequenceToken& t_;
  const KeyReadingMode& mode_;
  InputEvents& out_;
};

}  // namespace

void addEventsFor(const SequenceToken& token, const KeyReadingMode& mode, InputEvents& out) {
  Meaning(token, mode, out).add();
}

}  // namespace ta::term
