// The terminal's input bytes as PC key presses, pulled one at a time: the
// bytes go in as they are read, in any chunks, and next() gives an event, or
// says the bytes so far end inside a sequence (kAgain: once the terminal
// has stayed quiet a while, expire() takes it as it stands, which is how a
// lone ESC becomes the Esc key), or that all is read (kNothing). The bytes
// are decoded only as the events are taken, so the mode the terminal
// reports keys in can change between two keys, and what is not taken yet
// waits here as bytes, costing no memory of its own.
//
// Two ways of reporting keys: a terminal's usual one, a whole press at a
// time (kKey), and the kitty keyboard protocol with its event types on,
// where every key goes down and comes up (kKeyDown, kKeyUp), Shift, Ctrl and
// Alt alone included. Which one the terminal uses is the caller's to say.
//
// Each event comes with the bytes it was read from (lastBytes()), for
// whoever shows the way in; bytes that mean nothing for the PC (a sequence
// no key sends, a broken one) come as one kUnknown event of their own.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "term/input/event.h"
#include "term/input/sequence_keys.h"
#include "term/input/tokenizer.h"

namespace ta::term {

class KeyReader {
 public:
  // The most the reader holds unread: one read of the terminal.
  static constexpr size_t kCapacity = 4096;
  enum class Got : uint8_t { kEvent, kAgain, kNothing };

  // Takes as many of the bytes as there is room for; returns how many.
  size_t push(const uint8_t* bytes, size_t length);
  Got next(InputEvent& event);
  // No more bytes came for a while: whatever waits is all there is, and
  // next() gives it. Only once every byte is read.
  void expire();

  // The most bytes kept of one event's; a longer run (a flood of one
  // broken sequence) is cut, and says so.
  static constexpr size_t kMostBytesKept = 64;
  struct Bytes {
    const uint8_t* data;
    size_t length;
    bool cut;
  };
  // The bytes the event last given was read from; none for the second and
  // later events of the same bytes (ESC P > cut short is Alt-P, then >).
  Bytes lastBytes() const;

  // A partial sequence waits: expire it if the terminal stays quiet.
  bool hasPartial() const { return tokenizer_.hasPartial(); }
  // ... and it can only be the start of one of the terminal's answers.
  bool partialIsAnswer() const { return tokenizer_.partialIsAnswer(); }
  // Bytes or events not taken yet.
  bool unread() const { return eventAt_ < events_.count || byteAt_ < byteEnd_; }

  void setLineFeedIsEnter(bool on) { mode_.lineFeedIsEnter = on; }
  void setLayout(const ta::sim::KeyboardLayout* layout) { mode_.layout = layout; }
  void setDialect(const KeyDialect& dialect) { static_cast<KeyDialect&>(mode_) = dialect; }

 private:
  void add(const SequenceTokens& tokens);
  // The byte just fed, and what it completed: the bytes so far go with
  // the events they made, or make an event of their own that says they
  // meant nothing.
  void attribute(uint8_t b);
  void takeSpan(size_t length);

  // A run of bytes: those fed since the last event's, and those of the
  // events being given.
  struct Span {
    uint8_t bytes[kMostBytesKept];
    size_t length = 0;
    bool cut = false;
    void add(uint8_t b) {
      if (length < kMostBytesKept)
        bytes[length++] = b;
      else
        cut = true;
    }
  };

  SequenceTokenizer tokenizer_;
  SequenceTokens tokens_;  // of the byte last read
  KeyReadingMode mode_;
  uint8_t bytes_[kCapacity];
  size_t byteAt_ = 0, byteEnd_ = 0;
  // Decoded from the byte before byteAt_ and not yet taken, from eventAt_ on.
  InputEvents events_;
  int eventAt_ = 0;
  Span pending_;  // fed, and part of no event yet
  Span given_;    // the bytes of the events in events_
};

}  // namespace ta::term
