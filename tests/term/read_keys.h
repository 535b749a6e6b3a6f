// The key reader's events for some bytes, pushed in and pulled out the way
// the program does: as many pushes as the bytes take, every event taken.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "term/input/key_reader.h"

namespace ta::test {

// What the bytes give; a sequence cut at their end stays held.
inline void readAll(term::KeyReader& reader, const uint8_t* bytes, size_t length,
                    std::vector<term::InputEvent>& out) {
  term::InputEvent e;
  for (;;) {
    const size_t taken = reader.push(bytes, length);
    bytes += taken;
    length -= taken;
    while (reader.next(e) == term::KeyReader::Got::kEvent) out.push_back(e);
    if (length == 0) return;
  }
}

// The terminal has gone quiet: what the reader held.
inline void expireAll(term::KeyReader& reader, std::vector<term::InputEvent>& out) {
  reader.expire();
  term::InputEvent e;
  while (reader.next(e) == term::KeyReader::Got::kEvent) out.push_back(e);
}

}  // namespace ta::test
