// The terminal's input read and not yet applied to the PC: the backlog. The
// keys behind a command key wait until the program has taken it up and
// waits for keys again, as they would have been typed on a PC, and while
// they wait the terminal is not read again: never more than a read ahead,
// so everything keeps the order it was typed in. What waits stays in the
// key reader as bytes, decoded as it is taken.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "term/input/event.h"
#include "term/input/key_reader.h"
#include "term/tty/clock.h"
#include "term/tty/session.h"

namespace ta::term {

class Backlog {
 public:
  using Got = KeyReader::Got;
  using Received = TerminalSession::Received;

  Backlog(TerminalSession& session, const Clock& clock) : session_(session), clock_(clock) {}

  // Input read and not yet taken: what came behind a command key.
  bool unread() const { return reader_.unread(); }
  // One read of what the terminal has, into an empty backlog.
  // `lineFeedIsEnter`: the bytes were typed while the terminal was in line
  // mode, which turned CR into LF.
  Received read(bool lineFeedIsEnter = false);
  Got next(InputEvent& event) { return reader_.next(event); }
  // The bytes the event last taken came in, and when they were read.
  KeyReader::Bytes lastBytes() const { return reader_.lastBytes(); }
  int64_t readAtMs() const { return lastInput_; }

  // A partial sequence waits, and how long until it is taken as it
  // stands (0 or less: due); whether it can only be the start of one of the
  // terminal's answers, which may wait longer while one is due.
  bool hasPartial() const { return reader_.hasPartial(); }
  bool partialIsAnswer() const { return reader_.partialIsAnswer(); }
  int escapeWaitLeft() const;
  void expire() { reader_.expire(); }

  // Once the program has ended and the backlog is taken: one more read of
  // what the terminal holds, while the end's allowance lasts (more than a
  // long paste, but a flood that never stops stays the next reader's in the
  // order it comes). Nothing once the allowance is spent.
  Received readForHandBack();

  // How the terminal's keys are read from the next byte on.
  void setDialect(const KeyDialect& dialect) { reader_.setDialect(dialect); }
  void setLayout(const ta::sim::KeyboardLayout* layout) { reader_.setLayout(layout); }

 private:
  // The most the end takes of what is still coming from the terminal.
  static constexpr size_t kHandBackReadBytes = 256 * KeyReader::kCapacity;

  TerminalSession& session_;
  const Clock& clock_;
  KeyReader reader_;
  int64_t lastInput_ = 0;
  size_t handBackAllowance_ = kHandBackReadBytes;
};

}  // namespace ta::term
