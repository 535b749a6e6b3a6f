// Terminal input bytes to PC key presses. Bytes arrive in any chunks; a
// sequence cut between two reads is held until the rest comes, or until the
// caller says the terminal has gone quiet (expire), which is how a lone ESC
// becomes the Esc key. Anything broken or unknown is dropped without
// holding up the keys behind it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "term/input_event.h"

namespace ta::term {

class KeyDecoder {
 public:
  void feed(const uint8_t* bytes, size_t length, std::vector<InputEvent>& out);
  // No more bytes came for a while: whatever is held is all there is.
  void expire(std::vector<InputEvent>& out);
  // A partial sequence is held: expire it if the terminal stays quiet.
  bool holding() const { return state_ != State::kGround; }

  // Bytes typed while the terminal was still in line mode had CR turned
  // into LF on the way in, so there LF means Enter.
  void setLineFeedIsEnter(bool on) { lineFeedIsEnter_ = on; }

 private:
  enum class State : uint8_t { kGround, kEscape, kCsi, kLinuxConsole, kSs3, kUtf8 };

  // Sequence parameters: up to four fields of up to three ':' parts.
  static constexpr int kFields = 4;
  static constexpr int kParts = 3;
  static constexpr int kMaxSequence = 64;

  void ground(uint8_t b, std::vector<InputEvent>& out);
  void escape(uint8_t b, std::vector<InputEvent>& out);
  void csi(uint8_t b, std::vector<InputEvent>& out);
  void linuxConsole(uint8_t b, std::vector<InputEvent>& out);
  void ss3(uint8_t b, std::vector<InputEvent>& out);
  void utf8(uint8_t b, std::vector<InputEvent>& out);

  void startSequence(State state);
  // The sequence ended on a byte that cannot belong to it: drop what was
  // gathered and read the byte afresh.
  void abandon(uint8_t b, std::vector<InputEvent>& out);
  void dispatchCsi(uint8_t final, std::vector<InputEvent>& out);
  void emitKey(MakeCode make, uint8_t modifiers, std::vector<InputEvent>& out);
  void emitCodePoint(uint32_t codePoint, uint8_t modifiers, std::vector<InputEvent>& out);
  uint32_t param(int field, int part, uint32_t absent) const;
  uint8_t modifierField(int field) const;

  State state_ = State::kGround;
  bool lineFeedIsEnter_ = false;
  // ESC before a sequence or key: Alt held.
  bool alt_ = false;

  // The sequence being gathered.
  int length_ = 0;
  uint8_t private_ = 0;
  bool intermediate_ = false;
  bool broken_ = false;
  int field_ = 0;
  int part_ = 0;
  uint32_t values_[kFields][kParts] = {};
  bool present_[kFields][kParts] = {};

  // The UTF-8 character being gathered.
  uint32_t codePoint_ = 0;
  int continuations_ = 0;
  uint32_t minimum_ = 0;
};

}  // namespace ta::term
