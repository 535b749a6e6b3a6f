// The terminal's input bytes cut into tokens, a byte at a time: plain bytes
// (Alt with them when an ESC came first), the lone ESC, UTF-8 characters,
// the CSI, SS3 and Linux console sequences with their parameters, and the
// DCS string a terminal answers the version query with. rxvt ends its
// Shift forms with '$', elsewhere an intermediate byte: after a parameter
// and no private marker it ends the sequence. What a token means
// as a PC key is term/input/sequence_keys.h's business; here is only its form.
//
// A sequence cut between two reads waits until the rest comes, or until
// the caller says the terminal has gone quiet (expire), which is how a lone
// ESC becomes the Esc key. Anything broken is dropped without holding up
// the bytes behind it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace ta::term {

struct SequenceToken {
  enum class Kind : uint8_t {
    kByte,          // a byte on its own; with alt, ESC came before it
    kEscape,        // ESC on its own; with alt, two of them
    kCharacter,     // a UTF-8 character
    kCsi,           // ESC [ parameters final
    kSs3,           // ESC O [number] final
    kLinuxConsole,  // ESC [ [ final
    kVersion,       // ESC P > | text ESC \ (SequenceTokenizer::version)
  };
  // CSI parameters: up to four fields (';') of up to three parts (':').
  static constexpr int kFields = 4;
  static constexpr int kParts = 3;

  Kind kind = Kind::kByte;
  uint8_t byte = 0;           // kByte: the byte; the sequences: their final byte
  bool alt = false;           // an ESC before the byte, the ESC or the sequence
  uint8_t privateMarker = 0;  // kCsi: one of < = > ? before the parameters, or 0
  uint32_t codePoint = 0;     // kCharacter
  // kVersion: the text; kCsi with the private marker ?: the parameters as
  // written (the device attributes' list). Valid until the next byte is fed.
  std::string_view text;
  // kCsi: the parameters; kSs3: the number some terminals put after ESC O,
  // in [0][0].
  uint32_t values[kFields][kParts] = {};
  bool present[kFields][kParts] = {};

  uint32_t param(int field, int part, uint32_t absent) const {
    return present[field][part] ? values[field][part] : absent;
  }
};

// The tokens one byte completes: a sequence it cuts off, and itself.
struct SequenceTokens {
  static constexpr int kCapacity = 3;
  SequenceToken items[kCapacity];
  int count = 0;
  void add(const SequenceToken& token) {
    if (count < kCapacity) items[count++] = token;
  }
  // A token without parameters (all but the sequences), set field by field:
  // the others keep what they had and mean nothing for it.
  SequenceToken* add(SequenceToken::Kind kind, uint8_t byte, bool alt) {
    if (count == kCapacity) return nullptr;
    SequenceToken& t = items[count++];
    t.kind = kind;
    t.byte = byte;
    t.alt = alt;
    return &t;
  }
};

class SequenceTokenizer {
 public:
  void feed(uint8_t b, SequenceTokens& out);
  // No more bytes came for a while: whatever waits is all there is.
  void expire(SequenceTokens& out);
  // A partial sequence waits: expire it if the terminal stays quiet.
  bool hasPartial() const { return state_ != State::kGround; }
  // What waits can only be the start of one of the terminal's answers
  // (ESC [ ? ..., ESC P > ...): no one key sends it, so while an answer is
  // due it may wait for its rest longer than a lone ESC does.
  bool partialIsAnswer() const;
  // The most of an answer's text kept; the rest is dropped.
  static constexpr size_t kMaxAnswer = 64;

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,
    kCsi,
    kLinuxConsole,
    kSs3,
    kUtf8,
    kDcsStart,  // ESC P: Alt-P, or the start of a terminal's answer
    kDcsGreater,
    kDcsText,
    kDcsEscape,
  };
  static constexpr int kMaxSequence = 64;

  void ground(uint8_t b, SequenceTokens& out);
  void escape(uint8_t b, SequenceTokens& out);
  void csi(uint8_t b, SequenceTokens& out);
  void linuxConsole(uint8_t b, SequenceTokens& out);
  void ss3(uint8_t b, SequenceTokens& out);
  void utf8(uint8_t b, SequenceTokens& out);
  void dcs(uint8_t b, SequenceTokens& out);

  void startSequence(State state);
  // The sequence ended on a byte that cannot belong to it: drop what was
  // gathered and read the byte afresh.
  void abandon(uint8_t b, SequenceTokens& out);
  // The sequence gathered, ended by its final byte.
  void emitSequence(SequenceToken::Kind kind, uint8_t final, SequenceTokens& out);
  // The version answer gathered, ended by its final byte.
  void emitVersion(uint8_t final, SequenceTokens& out);

  State state_ = State::kGround;
  // ESC before a sequence or key: Alt held.
  bool alt_ = false;

  // The sequence being gathered.
  int length_ = 0;
  bool intermediate_ = false;
  bool broken_ = false;
  int field_ = 0;
  int part_ = 0;
  bool pastLastField_ = false;  // an answer's fields beyond those kept
  SequenceToken sequence_;

  // The UTF-8 character being gathered.
  uint32_t codePoint_ = 0;
  int continuations_ = 0;
  uint32_t minimum_ = 0;

  // The text of the answer being gathered: the version answer's, or the
  // parameters of a CSI ? sequence as written.
  char answer_[kMaxAnswer] = {};
  size_t answerLength_ = 0;
};

}  // namespace ta::term
