#include "term/key_decoder.h"

#include "sim/bios_key_table.h"
#include "term/cp437.h"
#include "term/key_tables.h"

namespace ta::term {

namespace {

using ta::sim::kAlt;
using ta::sim::kCtrl;
using ta::sim::kShift;

constexpr uint8_t kEsc = 0x1B;
// Large enough for every code a terminal sends, small enough never to wrap.
constexpr uint32_t kValueCeiling = 0x1000000;
// The kitty protocol's event type for a key release.
constexpr uint32_t kReleaseEvent = 3;

constexpr bool isFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
constexpr bool isDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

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

}  // namespace

void KeyDecoder::feed(const uint8_t* bytes, size_t length, std::vector<InputEvent>& out) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::kGround:
        ground(b, out);
        break;
      case State::kEscape:
        escape(b, out);
        break;
      case State::kCsi:
        csi(b, out);
        break;
      case State::kLinuxConsole:
        linuxConsole(b, out);
        break;
      case State::kSs3:
        ss3(b, out);
        break;
      case State::kUtf8:
        utf8(b, out);
        break;
      case State::kDcsStart:
      case State::kDcsGreater:
      case State::kDcsText:
      case State::kDcsEscape:
        dcs(b, out);
        break;
    }
  }
}

void KeyDecoder::expire(std::vector<InputEvent>& out) {
  const uint8_t alt = alt_ ? kAlt : 0;
  const State was = state_;
  const bool bare = length_ == 0;
  state_ = State::kGround;
  alt_ = false;
  switch (was) {
    case State::kEscape:
      // A lone ESC is the Esc key; two are Alt-Esc.
      emitKey(PcKey{MakeCode::Esc, alt}, out);
      break;
    case State::kCsi:
    case State::kSs3:
      // ESC [ or ESC O with nothing after them was Alt with that key.
      if (bare) {
        PcKey key = keyForAscii(was == State::kCsi ? '[' : 'O');
        key.modifiers |= kAlt;
        emitKey(key, out);
      }
      break;
    case State::kDcsStart:
      emitAltP(out);
      break;
    case State::kDcsGreater: {
      emitAltP(out);
      emitKey(keyForAscii('>'), out);
      break;
    }
    default:
      break;  // a cut sequence or character: dropped
  }
}

void KeyDecoder::ground(uint8_t b, std::vector<InputEvent>& out) {
  alt_ = false;
  if (b == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (b < 0x80) {
    if (b == '\n' && lineFeedIsEnter_) {
      emitKey(PcKey{MakeCode::Enter, 0}, out);
      return;
    }
    if (b == 0x08 && otherKeysModified_) {
      emitKey(PcKey{MakeCode::Backspace, kCtrl}, out);
      return;
    }
    emitKey(keyForAscii(b), out);
    return;
  }
  // The lead byte of a UTF-8 character, or a stray byte to drop.
  if (b >= 0xC2 && b <= 0xDF) {
    continuations_ = 1;
    codePoint_ = b & 0x1F;
    minimum_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    continuations_ = 2;
    codePoint_ = b & 0x0F;
    minimum_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    continuations_ = 3;
    codePoint_ = b & 0x07;
    minimum_ = 0x10000;
  } else {
    return;
  }
  state_ = State::kUtf8;
}

void KeyDecoder::escape(uint8_t b, std::vector<InputEvent>& out) {
  if (b == kEsc) {
    if (!alt_) {
      alt_ = true;  // ESC ESC: Alt-Esc, or Alt before a sequence
      return;
    }
    emitKey(PcKey{MakeCode::Esc, kAlt}, out);
    alt_ = false;  // the third ESC starts afresh
    return;
  }
  if (b == 'P' && !alt_) {
    state_ = State::kDcsStart;
    return;
  }
  if (b == '[') {
    startSequence(State::kCsi);
    return;
  }
  if (b == 'O') {
    startSequence(State::kSs3);
    return;
  }
  if (alt_ || b >= 0x80) {
    // ESC ESC before a key, or ESC before a character: the escape stands
    // on its own and the byte is read afresh.
    emitKey(PcKey{MakeCode::Esc, static_cast<uint8_t>(alt_ ? kAlt : 0)}, out);
    state_ = State::kGround;
    ground(b, out);
    return;
  }
  state_ = State::kGround;
  emitKey(keyForAltAscii(b), out);
}

void KeyDecoder::emitAltP(std::vector<InputEvent>& out) {
  PcKey key = keyForAscii('P');
  key.modifiers |= kAlt;
  emitKey(key, out);
}

// A terminal's answer to the version query: ESC P > | name ESC \. Anything
// else after ESC P was Alt-P and what followed it.
void KeyDecoder::dcs(uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::kDcsStart:
      if (b == '>') {
        state_ = State::kDcsGreater;
        return;
      }
      state_ = State::kGround;
      emitAltP(out);
      ground(b, out);
      return;
    case State::kDcsGreater:
      if (b == '|') {
        state_ = State::kDcsText;
        gathering_.clear();
        return;
      }
      state_ = State::kGround;
      emitAltP(out);
      emitKey(keyForAscii('>'), out);
      ground(b, out);
      return;
    case State::kDcsText:
      if (b == kEsc) {
        state_ = State::kDcsEscape;
        return;
      }
      if (b == 0x07) {  // BEL ends it too, for terminals that end strings so
        state_ = State::kGround;
        version_ = gathering_;
        out.push_back(InputEvent::of(InputEvent::Kind::kVersionAnswer));
        return;
      }
      if (gathering_.size() < kMaxVersion) gathering_ += static_cast<char>(b);
      return;
    default:  // kDcsEscape
      state_ = State::kGround;
      if (b == '\\') {
        version_ = gathering_;
        out.push_back(InputEvent::of(InputEvent::Kind::kVersionAnswer));
        return;
      }
      // Cut off by another sequence: read that one instead.
      state_ = State::kEscape;
      alt_ = false;
      escape(b, out);
      return;
  }
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  length_ = 0;
  private_ = 0;
  intermediate_ = false;
  broken_ = false;
  field_ = 0;
  part_ = 0;
  for (int f = 0; f < kFields; ++f)
    for (int p = 0; p < kParts; ++p) {
      values_[f][p] = 0;
      present_[f][p] = false;
    }
}

void KeyDecoder::abandon(uint8_t b, std::vector<InputEvent>& out) {
  state_ = State::kGround;
  ground(b, out);
}

void KeyDecoder::csi(uint8_t b, std::vector<InputEvent>& out) {
  // Too long to be a key: swallowed up to its final byte and dropped.
  if (++length_ > kMaxSequence) broken_ = true;
  if (b >= 0x30 && b <= 0x3F) {
    if (intermediate_) broken_ = true;
    if (b >= 0x3C) {
      if (length_ == 1)
        private_ = b;
      else
        broken_ = true;
    } else if (b == ';') {
      part_ = 0;
      if (++field_ >= kFields) {
        field_ = kFields - 1;
        broken_ = true;
      }
    } else if (b == ':') {
      if (++part_ >= kParts) {
        part_ = kParts - 1;
        broken_ = true;
      }
    } else {
      uint32_t& v = values_[field_][part_];
      v = v * 10 + (b - '0');
      if (v >= kValueCeiling) v = kValueCeiling;
      present_[field_][part_] = true;
    }
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    intermediate_ = true;
    return;
  }
  if (isFinal(b)) {
    if (b == '[' && length_ == 1) {
      state_ = State::kLinuxConsole;
      return;
    }
    state_ = State::kGround;
    if (!broken_ && !intermediate_) dispatchCsi(b, out);
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void KeyDecoder::dispatchCsi(uint8_t final, std::vector<InputEvent>& out) {
  if (private_ == '?') {
    if (final == 'u') out.push_back(InputEvent::of(InputEvent::Kind::kKittyAnswer));
    if (final == 'c') out.push_back(InputEvent::of(InputEvent::Kind::kDeviceAnswer));
    return;
  }
  if (private_ != 0) return;
  const uint32_t event = param(1, 1, 1);
  const uint8_t mods = modifierField(1) | (alt_ ? kAlt : 0);
  const uint8_t locks = lockField(1);
  if (final == 'u') {
    if (present_[0][0]) emitKittyCode(mods, event, locks, out);
    return;
  }
  if (final == '~') {
    const uint32_t number = param(0, 0, 0);
    if (number == 27) {
      // xterm's modifyOtherKeys form: CSI 27 ; m ; code ~
      if (present_[2][0]) emitCodePoint(values_[2][0], mods, out);
      return;
    }
    PcKey key = lookUp(tildeKeys(), number);
    // xterm keeps Shift with the grey Insert, Page Up and Page Down for
    // itself (paste, scroll): with Shift they come from the pad.
    if (otherKeysModified_ && mods == kShift &&
        (key.makeCode == MakeCode::Ins || key.makeCode == MakeCode::PgUp ||
         key.makeCode == MakeCode::PgDn))
      key.grey = false;
    emitKeyEvent(key, mods, event, locks, out);
    return;
  }
  const PcKey editing = stEditingKey(final, param(0, 0, 0));
  if (editing.exists() && !present_[1][0]) {
    emitKey(editing, out);
    return;
  }
  // Without parameters CSI P, Q and S are F1, F2 and F4 only in the kitty
  // protocol; st sends CSI P for its Delete keys, and nobody a key as CSI Q,
  // R or S (an answer to a cursor position request has both parameters).
  const bool bare = !present_[0][0] && !present_[1][0];
  if (bare && !kitty_ && (final == 'P' || final == 'Q' || final == 'R' || final == 'S')) {
    if (final == 'P') emitKeyEvent(PcKey{MakeCode::Del, 0, true}, mods, event, locks, out);
    return;
  }
  if (bare && final == 'R') return;  // kitty's F3 is CSI 13 ~
  emitKeyEvent(lookUp(csiLetterKeys(), final), mods, event, locks, out);
}

void KeyDecoder::linuxConsole(uint8_t b, std::vector<InputEvent>& out) {
  if (isFinal(b)) {
    state_ = State::kGround;
    PcKey key = lookUp(linuxConsoleKeys(), b);
    key.modifiers |= alt_ ? kAlt : 0;
    emitKey(key, out);
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void KeyDecoder::ss3(uint8_t b, std::vector<InputEvent>& out) {
  if (++length_ > kMaxSequence) broken_ = true;
  if (isDigit(b)) {
    // Some terminals put the modifier straight after SS3: ESC O 5 P.
    uint32_t& v = values_[0][0];
    v = v * 10 + (b - '0');
    if (v >= kValueCeiling) v = kValueCeiling;
    present_[0][0] = true;
    return;
  }
  if (isFinal(b)) {
    state_ = State::kGround;
    PcKey key = lookUp(ss3LetterKeys(), b);
    key.modifiers |=
        (present_[0][0] ? modifiersFromParameter(values_[0][0]) : 0) | (alt_ ? kAlt : 0);
    if (!broken_) emitKey(key, out);
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void KeyDecoder::utf8(uint8_t b, std::vector<InputEvent>& out) {
  if ((b & 0xC0) != 0x80) {
    abandon(b, out);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  if (--continuations_ > 0) return;
  state_ = State::kGround;
  // Overlong forms and surrogates are not characters.
  if (codePoint_ < minimum_ || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF) ||
      codePoint_ > 0x10FFFF)
    return;
  emitCodePoint(codePoint_, 0, out);
}

void KeyDecoder::emitKey(PcKey key, std::vector<InputEvent>& out) {
  if (!key.exists()) return;
  if (key.makeCode == kPauseKey) {
    // Ctrl-Pause is Ctrl-Break; Pause alone only halts a PC, storing nothing.
    if (key.modifiers & kCtrl) out.push_back(InputEvent::of(InputEvent::Kind::kCtrlBreak));
    return;
  }
  out.push_back(InputEvent::key(key.makeCode, key.modifiers, key.grey));
}

void KeyDecoder::emitKeyEvent(PcKey key, uint8_t modifiers, uint32_t event, uint8_t locks,
                              std::vector<InputEvent>& out) {
  if (!key.exists()) return;
  if (!kitty_) {
    if (event == kReleaseEvent) return;
    key.modifiers |= modifiers;
    emitKey(key, out);
    return;
  }
  if (key.makeCode == kPauseKey) {
    if (event != kReleaseEvent && (modifiers & kCtrl))
      out.push_back(InputEvent::of(InputEvent::Kind::kCtrlBreak));
    return;
  }
  // The key as it is; what Shift, Ctrl and Alt do with it is the keyboard's
  // business, which follows them key by key.
  out.push_back(event == kReleaseEvent
                    ? InputEvent::up(key.makeCode, modifiers, key.grey, locks)
                    : InputEvent::down(key.makeCode, modifiers, key.grey, locks));
}

void KeyDecoder::emitKittyCode(uint8_t modifiers, uint32_t event, uint8_t locks,
                               std::vector<InputEvent>& out) {
  const uint32_t code = values_[0][0];
  if (!kitty_) {
    if (event != kReleaseEvent) emitCodePoint(code, modifiers, out);
    return;
  }
  // The key's place in the standard layout, where the terminal says it,
  // names the PC key whatever layout types on it.
  const uint32_t base = present_[0][2] ? values_[0][2] : code;
  if (base < 0x80) {
    const PcKey key = keyForUnshiftedAscii(static_cast<uint8_t>(base));
    emitKeyEvent(PcKey{key.makeCode, 0, key.grey}, modifiers, event, locks, out);
    return;
  }
  PcKey key = lookUp(kittyFunctionalKeys(), base);
  if (key.exists()) {
    // The pad's digits come with Num Lock on, its cursor keys with it off;
    // Num Lock, not Shift, makes the difference on the PC.
    if (base >= kKittyPadDigitsFirst && base <= kKittyPadDigitsLast)
      locks |= kNumLockKnown | kNumLockOn;
    if (base >= kKittyPadCursorFirst && base <= kKittyPadCursorLast)
      locks = static_cast<uint8_t>((locks | kNumLockKnown) & ~kNumLockOn);
    key.modifiers = 0;
    emitKeyEvent(key, modifiers, event, locks, out);
    return;
  }
  if (base >= 0xE000 && base <= 0xF8FF) return;
  // A character with no key of the US layout: typed as a character, once.
  if (event != kReleaseEvent) emitCodePoint(code, 0, out);
}

void KeyDecoder::emitCodePoint(uint32_t codePoint, uint8_t modifiers,
                               std::vector<InputEvent>& out) {
  if (codePoint < 0x80) {
    // A character named with its modifiers: one that needs Shift, named
    // without it, is on a key that types it unshifted.
    PcKey key = modifiers & kShift ? keyForAscii(static_cast<uint8_t>(codePoint))
                                   : keyForUnshiftedAscii(static_cast<uint8_t>(codePoint));
    key.modifiers |= modifiers;
    emitKey(key, out);
    return;
  }
  PcKey key = lookUp(kittyFunctionalKeys(), codePoint);
  if (key.exists()) {
    key.modifiers |= modifiers;
    emitKey(key, out);
    return;
  }
  // Other private use codes are keys the PC does not have (media keys,
  // the modifiers themselves); they are dropped, not refused.
  if (codePoint >= 0xE000 && codePoint <= 0xF8FF) return;
  const int character = unicodeToCp437(codePoint);
  if (character < 0) {
    out.push_back(InputEvent::of(InputEvent::Kind::kRefused));
    return;
  }
  out.push_back(InputEvent::typed(static_cast<uint8_t>(character)));
}

uint32_t KeyDecoder::param(int field, int part, uint32_t absent) const {
  return present_[field][part] ? values_[field][part] : absent;
}

uint8_t KeyDecoder::modifierField(int field) const {
  return modifiersFromParameter(param(field, 0, 1));
}

// The kitty protocol reports the locks among the modifiers: 64 Caps Lock,
// 128 Num Lock, as bits of the parameter less one. With all keys reported
// as codes it reports them with every key, so a key without the parameter
// came with both locks off.
uint8_t KeyDecoder::lockField(int field) const {
  if (!kitty_) return 0;
  const uint32_t bits = param(field, 0, 1) - 1;
  uint8_t locks = kCapsLockKnown | kNumLockKnown;
  if (bits & 64) locks |= kCapsLockOn;
  if (bits & 128) locks |= kNumLockOn;
  return locks;
}

}  // namespace ta::term
