#include "term/input/tokenizer.h"

namespace ta::term {

namespace {

using Kind = SequenceToken::Kind;

constexpr uint8_t kEsc = 0x1B;
// Large enough for every code a terminal sends, small enough never to wrap.
constexpr uint32_t kValueCeiling = 0x1000000;

constexpr bool isFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
constexpr bool isDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

void addDigit(uint32_t& value, uint8_t digit) {
  value = value * 10 + (digit - '0');
  if (value >= kValueCeiling) value = kValueCeiling;
}

}  // namespace

void SequenceTokenizer::feed(uint8_t b, SequenceTokens& out) {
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

void SequenceTokenizer::expire(SequenceTokens& out) {
  const bool alt = alt_;
  const State was = state_;
  const bool bare = length_ == 0;
  state_ = State::kGround;
  alt_ = false;
  switch (was) {
    case State::kEscape:
      // A lone ESC is the Esc key; two are Alt-Esc.
      out.add(Kind::kEscape, kEsc, alt);
      break;
    case State::kCsi:
    case State::kSs3:
      // ESC [ or ESC O with nothing after them was Alt with that key.
      if (bare) out.add(Kind::kByte, was == State::kCsi ? '[' : 'O', true);
      break;
    case State::kDcsStart:
      out.add(Kind::kByte, 'P', true);
      break;
    case State::kDcsGreater:
      out.add(Kind::kByte, 'P', true);
      out.add(Kind::kByte, '>', false);
      break;
    default:
      break;  // a cut sequence or character: dropped
  }
}

bool SequenceTokenizer::partialIsAnswer() const {
  switch (state_) {
    case State::kCsi:
      return !alt_ && sequence_.privateMarker == '?';
    case State::kDcsGreater:
    case State::kDcsText:
    case State::kDcsEscape:
      return true;
    default:
      return false;
  }
}

void SequenceTokenizer::ground(uint8_t b, SequenceTokens& out) {
  alt_ = false;
  if (b == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (b < 0x80) {
    out.add(Kind::kByte, b, false);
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

void SequenceTokenizer::escape(uint8_t b, SequenceTokens& out) {
  if (b == kEsc) {
    if (!alt_) {
      alt_ = true;  // ESC ESC: Alt-Esc, or Alt before a sequence
      return;
    }
    out.add(Kind::kEscape, kEsc, true);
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
    out.add(Kind::kEscape, kEsc, alt_);
    state_ = State::kGround;
    ground(b, out);
    return;
  }
  state_ = State::kGround;
  out.add(Kind::kByte, b, true);
}

// A terminal's answer to the version query: ESC P > | name ESC \. Anything
// else after ESC P was Alt-P and what followed it.
void SequenceTokenizer::dcs(uint8_t b, SequenceTokens& out) {
  switch (state_) {
    case State::kDcsStart:
      if (b == '>') {
        state_ = State::kDcsGreater;
        return;
      }
      state_ = State::kGround;
      out.add(Kind::kByte, 'P', true);
      ground(b, out);
      return;
    case State::kDcsGreater:
      if (b == '|') {
        state_ = State::kDcsText;
        answerLength_ = 0;
        return;
      }
      state_ = State::kGround;
      out.add(Kind::kByte, 'P', true);
      out.add(Kind::kByte, '>', false);
      ground(b, out);
      return;
    case State::kDcsText:
      if (b == kEsc) {
        state_ = State::kDcsEscape;
        return;
      }
      if (b == 0x07) {  // BEL ends it too, for terminals that end strings so
        state_ = State::kGround;
        emitVersion(b, out);
        return;
      }
      if (answerLength_ < kMaxAnswer) answer_[answerLength_++] = static_cast<char>(b);
      return;
    default:  // kDcsEscape
      state_ = State::kGround;
      if (b == '\\') {
        emitVersion(b, out);
        return;
      }
      // Cut off by another sequence: read that one instead.
      state_ = State::kEscape;
      alt_ = false;
      escape(b, out);
      return;
  }
}

void SequenceTokenizer::startSequence(State state) {
  state_ = state;
  length_ = 0;
  answerLength_ = 0;
  intermediate_ = false;
  broken_ = false;
  field_ = 0;
  part_ = 0;
  pastLastField_ = false;
  sequence_ = SequenceToken{};
}

void SequenceTokenizer::abandon(uint8_t b, SequenceTokens& out) {
  state_ = State::kGround;
  ground(b, out);
}

void SequenceTokenizer::emitVersion(uint8_t final, SequenceTokens& out) {
  if (SequenceToken* t = out.add(Kind::kVersion, final, false))
    t->text = std::string_view(answer_, answerLength_);
}

void SequenceTokenizer::emitSequence(Kind kind, uint8_t final, SequenceTokens& out) {
  sequence_.kind = kind;
  sequence_.byte = final;
  sequence_.alt = alt_;
  out.add(sequence_);
}

void SequenceTokenizer::csi(uint8_t b, SequenceTokens& out) {
  // An answer (CSI ?) is read however long it is, and its text kept as
  // written: the device attributes' list is longer than any key's
  // parameters. Anything else too long to be a key is swallowed up to its
  // final byte and dropped.
  const bool answer = sequence_.privateMarker == '?';
  if (++length_ > kMaxSequence && !answer) broken_ = true;
  if (answer && b >= 0x30 && b <= 0x3F && answerLength_ < kMaxAnswer)
    answer_[answerLength_++] = static_cast<char>(b);
  if (b >= 0x30 && b <= 0x3F) {
    if (intermediate_) broken_ = true;
    if (b >= 0x3C) {
      if (length_ == 1)
        sequence_.privateMarker = b;
      else
        broken_ = true;
    } else if (pastLastField_) {
      return;
    } else if (b == ';') {
      part_ = 0;
      if (++field_ >= SequenceToken::kFields) {
        // No key has that many; an answer may (xterm's device attributes
        // list a dozen features), and only its first fields tell anything.
        field_ = SequenceToken::kFields - 1;
        if (sequence_.privateMarker == '?')
          pastLastField_ = true;
        else
          broken_ = true;
      }
    } else if (b == ':') {
      if (++part_ >= SequenceToken::kParts) {
        part_ = SequenceToken::kParts - 1;
        broken_ = true;
      }
    } else {
      addDigit(sequence_.values[field_][part_], b);
      sequence_.present[field_][part_] = true;
    }
    return;
  }
  const bool rxvtShift = b == '$' && length_ > 1 && sequence_.privateMarker == 0;
  if (b >= 0x20 && b <= 0x2F && !rxvtShift) {
    intermediate_ = true;
    return;
  }
  if (isFinal(b) || rxvtShift) {
    if (b == '[' && length_ == 1) {
      state_ = State::kLinuxConsole;
      return;
    }
    state_ = State::kGround;
    if (!broken_ && !intermediate_) {
      if (answer) sequence_.text = std::string_view(answer_, answerLength_);
      emitSequence(Kind::kCsi, b, out);
    }
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void SequenceTokenizer::linuxConsole(uint8_t b, SequenceTokens& out) {
  if (isFinal(b)) {
    state_ = State::kGround;
    emitSequence(Kind::kLinuxConsole, b, out);
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void SequenceTokenizer::ss3(uint8_t b, SequenceTokens& out) {
  if (++length_ > kMaxSequence) broken_ = true;
  if (isDigit(b)) {
    // Some terminals put the modifier straight after SS3: ESC O 5 P.
    addDigit(sequence_.values[0][0], b);
    sequence_.present[0][0] = true;
    return;
  }
  if (isFinal(b)) {
    state_ = State::kGround;
    if (!broken_) emitSequence(Kind::kSs3, b, out);
    alt_ = false;
    return;
  }
  abandon(b, out);
}

void SequenceTokenizer::utf8(uint8_t b, SequenceTokens& out) {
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
  if (SequenceToken* t = out.add(Kind::kCharacter, 0, false)) t->codePoint = codePoint_;
}

}  // namespace ta::term
