// Random terminal input for the stress run: printable text, control bytes,
// escape sequences known and unknown, valid and broken UTF-8, and F1 and F4
// in their various encodings, with a key after every F4 so the help screen
// is left again. Nothing in it reads as F2 or F3 (so the run does not end
// early): every piece is checked with the program's own key reader, in
// the state the pieces before it left, and redrawn if it would; with
// `kitty`, as the program decodes once the kitty keyboard protocol is on
// (where CSI Q is F2, and keys go down and up).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace ta::bench {

struct StressInput {
  std::string bytes;
  // What the key reader makes of the whole stream.
  uint32_t keys = 0;
  uint32_t f1 = 0;
  uint32_t f4 = 0;
  uint32_t f2OrF3 = 0;  // always 0; kept to be checked
};

StressInput makeStressInput(size_t length, uint32_t seed, bool kitty = false);

}  // namespace ta::bench
