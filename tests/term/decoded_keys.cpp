#include "decoded_keys.h"

#include "sim/bios_key_table.h"

namespace ta::test {

std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    if (!s.empty()) s += ' ';
    switch (e.kind) {
      case InputEvent::Kind::kKeyDown:
      case InputEvent::Kind::kKeyUp:
        s += e.kind == InputEvent::Kind::kKeyDown ? "down:" : "up:";
        s += std::to_string(codeOf(e.makeCode)) + (e.grey ? "g" : "");
        break;
      case InputEvent::Kind::kKey: {
        const ta::sim::StoredKey k = ta::sim::biosKeyFor(e.makeCode, e.modifiers, e.grey);
        if (!k.stores())
          s += "none";
        else
          s += std::to_string(k.character) + "/" + std::to_string(k.scan);
        break;
      }
      case InputEvent::Kind::kCharacter:
        s += std::to_string(e.character) + "/0";
        break;
      case InputEvent::Kind::kCtrlBreak:
        s += "break";
        break;
      case InputEvent::Kind::kRefused:
        s += "bell";
        break;
      case InputEvent::Kind::kUnknown:
        s += "unknown";
        break;
      case InputEvent::Kind::kKittyAnswer:
        s += "kitty";
        break;
      case InputEvent::Kind::kDeviceAnswer:
        s += "answer";
        break;
      case InputEvent::Kind::kVersionAnswer:
        s += "version";
        break;
      case InputEvent::Kind::kPasteStart:
        s += "paste{";
        break;
      case InputEvent::Kind::kPasteEnd:
        s += "}paste";
        break;
    }
  }
  return s;
}

std::vector<InputEvent> decode(const std::string& bytes, term::KeyReporting reporting) {
  KeyReader reader;
  reader.setDialect(term::dialectOf(reporting));
  std::vector<InputEvent> events;
  readAll(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), events);
  expireAll(reader, events);
  // Bytes that are nothing for the PC reach nothing.
  std::erase_if(events, [](const InputEvent& e) { return e.kind == InputEvent::Kind::kUnknown; });
  return events;
}

std::string storedFor(const std::string& bytes, term::KeyReporting reporting) {
  return describe(decode(bytes, reporting));
}

std::string pressesFor(const std::string& bytes) {
  std::string s;
  for (const InputEvent& e : decode(bytes)) {
    if (!s.empty()) s += ' ';
    if (e.kind != InputEvent::Kind::kKey) {
      s += describe({e});
      continue;
    }
    s += std::to_string(codeOf(e.makeCode));
    if (e.grey) s += 'g';
    if (e.modifiers != 0) s += '+';
    if (e.modifiers & ta::sim::kShift) s += 'S';
    if (e.modifiers & ta::sim::kCtrl) s += 'C';
    if (e.modifiers & ta::sim::kAlt) s += 'A';
  }
  return s;
}

}  // namespace ta::test
