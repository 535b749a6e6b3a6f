// What each token of the terminal's input means on the PC side: the key
// presses for the simulated keyboard, and the terminal's answers to our
// queries. One handler per form of token (a plain byte, CSI by its final
// byte, SS3, the Linux console's, the kitty protocol's codes), each looking
// its key up in term/input/key_tables.h.
#pragma once
#include <stdint.h>

#include "sim/keyboard_layouts.h"
#include "term/input/event.h"
#include "term/input/tokenizer.h"

namespace ta::term {

// What some bytes mean in the terminal the program runs in, where
// terminals differ (term/key_reporting.cpp says which terminal reads which
// way).
struct KeyDialect {
  // The kitty keyboard protocol with its event types: key releases come
  // too, and CSI P, Q, R and S are F1-F4 (elsewhere CSI P is a Delete key,
  // and the others no key at all).
  bool kitty = false;
  // xterm's modifyOtherKeys (mlterm's too): Ctrl-H comes as a sequence of
  // its own, so a bare BS is Ctrl-Backspace.
  bool otherKeysModified = false;
  // The grey Shift+Page Up and Page Down scroll the terminal back and
  // forth (xterm's, inside tmux too, and mlterm's; kitty sends the pad's
  // and the grey ones alike there, and so does st), so they come from the
  // pad.
  bool shiftPagingFromPad = false;
  // Konsole sends Shift-Enter as SS3 M, which is the pad's Enter elsewhere
  // (Konsole's own sends CR).
  bool ss3EnterIsShiftEnter = false;
  // A VTE terminal (GNOME Terminal, xfce4-terminal, lxterminal) keeps Ctrl
  // with the grey Page Up and Page Down for its tabs.
  bool vte = false;
};

// How the bytes being read mean keys: the terminal's dialect, and how the
// bytes came.
struct KeyReadingMode : KeyDialect {
  // Bytes typed while the terminal was still in line mode had CR turned
  // into LF on the way in, so there LF means Enter.
  bool lineFeedIsEnter = false;
  // The user's keyboard (--layout), for the characters a terminal sends
  // without the key: the key that types each on it. None: a US keyboard.
  const ta::sim::KeyboardLayout* layout = nullptr;
};

// The events of one byte's tokens.
struct InputEvents {
  static constexpr int kCapacity = 2 * SequenceTokens::kCapacity;
  InputEvent items[kCapacity];
  int count = 0;
  void add(const InputEvent& e) {
    if (count < kCapacity) items[count++] = e;
  }
};

// Adds what the token means; a token that means no PC key adds nothing.
void addEventsFor(const SequenceToken& token, const KeyReadingMode& mode, InputEvents& out);

}  // namespace ta::term
