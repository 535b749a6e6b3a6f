// Terminal input bytes to PC key presses. Bytes arrive in any chunks; a
// sequence cut between two reads is held until the rest comes, or until the
// caller says the terminal has gone quiet (expire), which is how a lone ESC
// becomes the Esc key. Anything broken or unknown is dropped without
// holding up the keys behind it.
//
// Two ways of reporting keys: a terminal's usual one, a whole press at a
// time (kKey), and the kitty keyboard protocol with its event types on,
// where every key goes down and comes up (kKeyDown, kKeyUp), Shift, Ctrl and
// Alt alone included. Which one the terminal uses is the caller's to say.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "term/input_event.h"
#include "term/key_reporting.h"
#include "term/key_tables.h"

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
  // How the terminal reports keys now. With the kitty keyboard protocol
  // and its event types, key releases come too, and CSI P, Q and S are F1,
  // F2 and F4 (elsewhere CSI P is a Delete key, and the others no key at
  // all). With xterm's modifyOtherKeys, Ctrl-H comes as a sequence of its
  // own, so a bare BS is Ctrl-Backspace.
  void setReporting(KeyReporting reporting) {
    kitty_ = reporting == KeyReporting::kKitty;
    otherKeysModified_ = reporting == KeyReporting::kXterm;
  }

  // What the terminal said it was (XTVERSION), once a kVersionAnswer came.
  const std::string& terminalVersion() const { return version_; }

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

  // Sequence parameters: up to four fields of up to three ':' parts.
  static constexpr int kFields = 4;
  static constexpr int kParts = 3;
  static constexpr int kMaxSequence = 64;
  static constexpr size_t kMaxVersion = 64;

  void ground(uint8_t b, std::vector<InputEvent>& out);
  void escape(uint8_t b, std::vector<InputEvent>& out);
  void csi(uint8_t b, std::vector<InputEvent>& out);
  void linuxConsole(uint8_t b, std::vector<InputEvent>& out);
  void ss3(uint8_t b, std::vector<InputEvent>& out);
  void utf8(uint8_t b, std::vector<InputEvent>& out);
  void dcs(uint8_t b, std::vector<InputEvent>& out);

  void startSequence(State state);
  // The sequence ended on a byte that cannot belong to it: drop what was
  // gathered and read the byte afresh.
  void abandon(uint8_t b, std::vector<InputEvent>& out);
  // ESC P was Alt-P after all.
  void emitAltP(std::vector<InputEvent>& out);
  void dispatchCsi(uint8_t final, std::vector<InputEvent>& out);
  // A key from a sequence, with the event type of the kitty protocol (1
  // press, 2 repeat, 3 release) and the locks it says are on.
  void emitKeyEvent(PcKey key, uint8_t modifiers, uint32_t event, uint8_t locks,
                    std::vector<InputEvent>& out);
  void emitKey(PcKey key, std::vector<InputEvent>& out);
  void emitCodePoint(uint32_t codePoint, uint8_t modifiers, std::vector<InputEvent>& out);
  // CSI code[:shifted[:base]] ; mods[:event] u, the kitty protocol's form.
  void emitKittyCode(uint8_t modifiers, uint32_t event, uint8_t locks,
                     std::vector<InputEvent>& out);
  uint32_t param(int field, int part, uint32_t absent) const;
  uint8_t modifierField(int field) const;
  uint8_t lockField(int field) const;

  State state_ = State::kGround;
  bool lineFeedIsEnter_ = false;
  bool kitty_ = false;
  bool otherKeysModified_ = false;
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

  // The terminal's version answer being gathered, and the last one.
  std::string gathering_;
  std::string version_;
};

}  // namespace ta::term
