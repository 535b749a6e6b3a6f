// The terminal's input read and not yet applied to the PC: the backlog. The
// keys behind a command key wait until the program has taken it up and
// waits for keys again, as they would have been typed on a PC, and while
// they wait the terminal is not read again: never more than a read ahead,
// so everything keeps the order it was typed in. What waits stays in the
// key reader as bytes, decoded as it is taken.
#pragma once
#include <stdint.h>

#include <vector>

#include "term/clock.h"
#include "term/input_event.h"
#include "term/terminal_key_reader.h"
#include "term/terminal_session.h"

namespace ta::term {

class TerminalInput {
 public:
  using Got = TerminalKeyReader::Got;

  TerminalInput(TerminalSession& session, const Clock& clock) : session_(session), clock_(clock) {}

  // Input read and not yet taken: what came behind a command key.
  bool backlog() const { return reader_.unread(); }
  // One read of what the terminal has, into an empty backlog; false when
  // nothing came. `lineFeedIsEnter`: the bytes were typed while the
  // terminal was in line mode, which turned CR into LF.
  bool read(bool lineFeedIsEnter = false);
  Got next(InputEvent& event) { return reader_.next(event); }

  // A partial sequence is held, and how long until it is taken as it
  // stands (0 or less: due).
  bool holding() const { return reader_.holding(); }
  int escapeWaitLeft() const;
  void expire() { reader_.expire(); }

  // Once the program has ended: the backlog, and what the terminal holds
  // now (which the kernel keeps to a few KiB; a stream still coming in, a
  // paste or a flood, stays the next reader's in the order it comes).
  std::vector<InputEvent> takeAll();

  TerminalKeyReader& reader() { return reader_; }

 private:
  TerminalSession& session_;
  const Clock& clock_;
  TerminalKeyReader reader_;
  int64_t lastInput_ = 0;
};

}  // namespace ta::term
