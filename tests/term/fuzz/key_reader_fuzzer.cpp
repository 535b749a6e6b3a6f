// libFuzzer target for the terminal key reader: no input may crash it, hold it up,
// or make it produce a key the keyboard interrupt could not take, or lose
// a byte of the way in; and how the bytes are cut into reads must not
// change what it decodes.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "../read_keys.h"
#include "sim/bios_key_table.h"
#include "term/input/key_reader.h"

namespace {

using ta::term::InputEvent;
using ta::term::KeyReader;
using ta::test::expireAll;
using ta::test::readAll;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkEvents(const std::vector<InputEvent>& events, size_t inputSize) {
  // At most one event per byte, plus the one an expired ESC gives.
  check(events.size() <= inputSize + 1);
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::kKey:
      case InputEvent::Kind::kKeyDown:
      case InputEvent::Kind::kKeyUp:
        check(e.makeCode != ta::MakeCode::None && e.makeCode <= ta::kHighestMakeCode);
        check((e.modifiers & ~(ta::sim::kShift | ta::sim::kCtrl | ta::sim::kAlt)) == 0);
        break;
      case InputEvent::Kind::kCharacter:
        check(e.character >= 0x80 && e.character != 0xFF);
        break;
      case InputEvent::Kind::kCtrlBreak:
      case InputEvent::Kind::kRefused:
      case InputEvent::Kind::kUnknown:
      case InputEvent::Kind::kKittyAnswer:
      case InputEvent::Kind::kVersionAnswer:
      case InputEvent::Kind::kDeviceAnswer:
      case InputEvent::Kind::kPasteStart:
      case InputEvent::Kind::kPasteEnd:
        break;
      default:
        check(false);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyReader whole;
  std::vector<InputEvent> wholeEvents;
  readAll(whole, data, size, wholeEvents);
  expireAll(whole, wholeEvents);
  check(!whole.hasPartial());
  checkEvents(wholeEvents, size);

  // Every byte goes with exactly one event, in order, where no run of
  // them was too long to keep.
  {
    KeyReader counted;
    std::string given;
    bool cut = false;
    const auto take = [&] {
      InputEvent e;
      while (counted.next(e) == KeyReader::Got::kEvent) {
        const KeyReader::Bytes b = counted.lastBytes();
        given.append(reinterpret_cast<const char*>(b.data), b.length);
        cut |= b.cut;
      }
    };
    for (size_t i = 0; i < size;) {
      i += counted.push(data + i, size - i);
      take();
    }
    counted.expire();
    take();
    check(cut ? given.size() <= size
              : given == std::string(reinterpret_cast<const char*>(data), size));
  }

  // The same bytes in reads of 1 to 7 bytes, the lengths taken from the data.
  KeyReader pieces;
  std::vector<InputEvent> pieceEvents;
  for (size_t i = 0; i < size;) {
    size_t n = 1 + data[i] % 7;
    if (n > size - i) n = size - i;
    readAll(pieces, data + i, n, pieceEvents);
    i += n;
  }
  expireAll(pieces, pieceEvents);
  check(pieceEvents == wholeEvents);

  // The terminal going quiet anywhere: other keys, but still valid ones.
  KeyReader quiet;
  std::vector<InputEvent> quietEvents;
  for (size_t i = 0; i < size; ++i) {
    readAll(quiet, data + i, 1, quietEvents);
    if (data[i] % 5 == 0) expireAll(quiet, quietEvents);
  }
  expireAll(quiet, quietEvents);
  checkEvents(quietEvents, size);
  return 0;
}
