#include "term/input_record.h"

#include <stdio.h>

#include "platform/function_key_events.h"
#include "sim/bios_key_table.h"
#include "sim/bios_keyboard.h"
#include "term/input/event_text.h"

namespace ta::term {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";

void appendByteHex(uint8_t b, const char* digits, std::string& out) {
  out += digits[b >> 4];
  out += digits[b & 15];
}

void appendNumber(int64_t n, std::string& out) {
  char text[24];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  out += text;
}

void appendJsonString(std::string_view s, std::string& out) {
  out += '"';
  for (const char c : s) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      appendByteHex(b, kHexDigits, out);
    } else {
      out += c;
    }
  }
  out += '"';
}

// The keyboard's codes, each one code: a grey key's with its E0.
void appendCodesJson(std::string_view codes, std::string& out) {
  out += '[';
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    if (static_cast<uint8_t>(codes[i]) == 0xE0 && i + 1 < codes.size()) {
      out += "E0 ";
      ++i;
    }
    appendByteHex(static_cast<uint8_t>(codes[i]), kHexDigitsUpper, out);
    out += '"';
  }
  out += ']';
}

void appendCodesText(std::string_view codes, std::string& out) {
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) out += ' ';
    appendByteHex(static_cast<uint8_t>(codes[i]), kHexDigitsUpper, out);
  }
}

const char* eventWord(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::kKeyUp:
      return "release";
    case InputEvent::Kind::kUnknown:
      return "unknown";
    case InputEvent::Kind::kPasteStart:
    case InputEvent::Kind::kPasteEnd:
      return "paste";
    case InputEvent::Kind::kKittyAnswer:
    case InputEvent::Kind::kVersionAnswer:
    case InputEvent::Kind::kDeviceAnswer:
      return "answer";
    default:
      return "press";
  }
}

}  // namespace

void appendHex(std::string_view bytes, std::string& out) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ' ';
    appendByteHex(static_cast<uint8_t>(bytes[i]), kHexDigits, out);
  }
}

void appendPrintable(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20) {
      out += '^';
      out += static_cast<char>(b + 0x40);
    } else if (b == 0x7F) {
      out += "^?";
    } else {
      out += b < 0x80 ? c : '.';
    }
  }
}

InputRecord InputRecorder::begin(const KeyReader::Bytes& bytes, int64_t nowMs) {
  InputRecord r;
  r.atMs = nowMs - startMs_;
  r.sinceMs = nowMs - previousMs_;
  previousMs_ = nowMs;
  r.bytes.assign(reinterpret_cast<const char*>(bytes.data), bytes.length);
  r.bytesCut = bytes.cut;
  return r;
}

InputRecord InputRecorder::press(ta::sim::SimulatedPc& pc, const InputEvent& e,
                                 const KeyReader::Bytes& bytes, int64_t nowMs) {
  const ta::sim::PressWatch watch(pc);
  if (e.kind != InputEvent::Kind::kRefused) pressOnPc(pc, e);
  const PressOutcome outcome = watch.outcome(pc);
  const ta::sim::KeyboardCodes& codes = pc.keyboardCodes();
  const bool command = isCommandKey(pc, e);
  InputRecord r = begin(bytes, nowMs);
  appendEventText(e, r.key);
  r.event = eventWord(e.kind);
  const bool keyEvent = e.kind == InputEvent::Kind::kKey || e.kind == InputEvent::Kind::kKeyDown ||
                        e.kind == InputEvent::Kind::kKeyUp;
  if (keyEvent) {
    bool& down = held(e);
    if (e.kind == InputEvent::Kind::kKeyDown && down) r.event = "repeat";
    down = e.kind == InputEvent::Kind::kKeyDown;
  }
  if (command) {
    describe(outcome, codes, -1, r);
    r.command = commandKeyOf(e.makeCode, e.grey);
    r.outcome = "command ";
    r.outcome += keyName(e.makeCode, false);
    return r;
  }
  if (e.kind == InputEvent::Kind::kRefused) {
    describe(outcome, codes, -1, r);
    r.outcome = "refused: not in code page 437";
    return r;
  }
  // Alt with a digit of the pad, going down: part of an Alt + pad entry.
  const bool withAlt = e.kind == InputEvent::Kind::kKeyDown || (e.modifiers & ta::sim::kAlt);
  const int digit = keyEvent && e.kind != InputEvent::Kind::kKeyUp && withAlt
                        ? ta::sim::padDigit(e.makeCode, e.grey)
                        : -1;
  describe(outcome, codes, digit, r);
  return r;
}

InputRecord InputRecorder::taken(const InputEvent& e, const KeyReader::Bytes& bytes,
                                 std::string_view outcome, int64_t nowMs) {
  InputRecord r = begin(bytes, nowMs);
  if (e.kind != InputEvent::Kind::kUnknown) appendEventText(e, r.key);
  r.event = eventWord(e.kind);
  r.outcome = outcome;
  return r;
}

InputRecord InputRecorder::paused(const PressOutcome& outcome, const ta::sim::KeyboardCodes& codes,
                                  int64_t nowMs) {
  InputRecord r = begin(KeyReader::Bytes{nullptr, 0, false}, nowMs);
  r.key = "Alt + pad entry, a second after its last digit";
  r.event = "pause";
  describe(outcome, codes, -1, r);
  return r;
}

void InputRecorder::describe(const PressOutcome& o, const ta::sim::KeyboardCodes& codes, int digit,
                             InputRecord& r) {
  ta::sim::appendCodes(o, codes, r.codes);
  words_.describe(o, digit, r.outcome);
  if (o.storedCount == 0) return;
  const PressOutcome::Stored& last = o.stored[o.storedCount - 1];
  r.stored = true;
  r.storedBytes[0] = last.character;
  r.storedBytes[1] = last.scan;
  r.slot = last.address;
}

PanelLine panelLine(const InputRecord& r) {
  PanelLine f;
  appendNumber(r.sinceMs, f.field[0]);
  appendHex(r.bytes, f.field[1]);
  if (r.bytesCut) f.field[1] += " ...";
  appendPrintable(r.bytes, f.field[2]);
  f.field[3] = r.key.empty() ? r.event : r.key;
  if (r.event[0] == 'r') {  // repeat, release: a press goes without saying
    f.field[3] += ' ';
    f.field[3] += r.event;
  }
  appendCodesText(r.codes, f.field[4]);
  f.field[5] = r.outcome;
  return f;
}

void appendJsonLine(const InputRecord& r, std::string& out) {
  out += "{\"t_ms\":";
  appendNumber(r.atMs, out);
  out += ",\"dt_ms\":";
  appendNumber(r.sinceMs, out);
  out += ",\"bytes\":\"";
  appendHex(r.bytes, out);
  out += '"';
  if (r.bytesCut) out += ",\"bytes_cut\":true";
  out += ",\"text\":";
  std::string text;
  appendPrintable(r.bytes, text);
  appendJsonString(text, out);
  out += ",\"key\":";
  if (r.key.empty())
    out += "null";
  else
    appendJsonString(r.key, out);
  out += ",\"event\":\"";
  out += r.event;
  out += "\",\"codes\":";
  appendCodesJson(r.codes, out);
  out += ",\"outcome\":";
  appendJsonString(r.outcome, out);
  out += ",\"stored\":";
  if (r.stored) {
    out += '"';
    appendByteHex(r.storedBytes[0], kHexDigitsUpper, out);
    out += ' ';
    appendByteHex(r.storedBytes[1], kHexDigitsUpper, out);
    out += "\",\"slot\":";
    appendNumber(r.slot, out);
  } else {
    out += "null,\"slot\":null";
  }
  out += "}\n";
}

void appendJsonHeader(std::string_view terminal, std::string_view reporting, std::string& out) {
  out += "{\"terminal\":";
  appendJsonString(terminal, out);
  out += ",\"reporting\":";
  appendJsonString(reporting, out);
  out += "}\n";
}

}  // namespace ta::term
