#include "stress_input.h"

#include <random>
#include <vector>

#include "term/input/key_reader.h"
#include "term/key_reporting.h"

namespace ta::bench {

namespace {

using M = MakeCode;

class Pieces {
 public:
  explicit Pieces(uint32_t seed) : random_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  char byte(int from, int to) { return static_cast<char>(from + below(to - from + 1)); }

  std::string printable() {
    std::string s;
    for (int i = 1 + below(20); i > 0; --i) s += byte(0x20, 0x7E);
    return s;
  }
  std::string control() {
    const int b = below(33);
    return std::string(1, b == 32 ? '\x7F' : b == 27 ? '\x00' : static_cast<char>(b));
  }
  std::string knownKey() {
    static const char* const keys[] = {
        "\x1b[A",      "\x1b[B",   "\x1b[C",    "\x1b[D",    "\x1b[H",     "\x1b[F",
        "\x1bOA",      "\x1bOH",   "\x1b[2~",   "\x1b[3~",   "\x1b[5~",    "\x1b[6~",
        "\x1b[15~",    "\x1b[17~", "\x1b[18~",  "\x1b[19~",  "\x1b[20~",   "\x1b[21~",
        "\x1b[23~",    "\x1b[24~", "\x1b[1;2A", "\x1b[1;5D", "\x1b[1;3H",  "\x1b[5;5~",
        "\x1b[15;2~",  "\x1b[Z",   "\x1bOM",    "\x1bOj",    "\x1b[97;5u", "\x1b[13u",
        "\x1b[57399u", "\x1b[[E",  "\x1b[1;8C", "\x1b[3;3~", "\x1bOE",     "\x1b[E",
    };
    return keys[below(sizeof keys / sizeof keys[0])];
  }
  std::string randomCsi() {
    std::string s = "\x1b[";
    if (below(4) == 0) s += "?<>="[below(4)];
    for (int i = below(12); i > 0; --i) s += "0123456789;:"[below(12)];
    if (below(8) == 0) s += byte(0x20, 0x2F);
    s += byte(0x40, 0x7E);
    return s;
  }
  std::string randomSs3() { return std::string("\x1bO") + byte(0x00, 0x7F); }
  std::string alt() { return std::string("\x1b") + byte(0x21, 0x7E); }
  std::string cutSequence() {
    // A sequence that stops half-way; whatever comes next breaks it.
    std::string s = below(2) == 0 ? "\x1b[" : "\x1bO";
    for (int i = below(4); i > 0; --i) s += "0123456789;"[below(11)];
    return s;
  }
  std::string utf8() {
    static const char* const characters[] = {
        "\xc3\xa9",         "\xc3\xbc", "\xc3\x87",     "\xe2\x96\x91",
        "\xe2\x95\x94",     "\xcf\x80", "\xe2\x82\xac", "\xe4\xb8\xad",
        "\xf0\x9f\x98\x80", "\xc2\xa3", "\xe2\x88\x9e",
    };
    return characters[below(sizeof characters / sizeof characters[0])];
  }
  std::string brokenUtf8() {
    switch (below(6)) {
      case 0:  // continuation bytes with no lead
        return std::string(1 + below(3), byte(0x80, 0xBF));
      case 1:  // a lead byte and too few continuations
        return std::string(1, byte(0xE0, 0xEF)) + byte(0x80, 0xBF);
      case 2:  // overlong forms
        return below(2) == 0 ? std::string("\xc0\x80") : std::string("\xe0\x80\xaf");
      case 3:  // a UTF-16 surrogate
        return "\xed\xa0\x80";
      case 4:  // beyond U+10FFFF
        return "\xf4\x90\x80\x80";
      default:  // bytes UTF-8 never uses
        return std::string(1, byte(0xF5, 0xFF));
    }
  }
  std::string f1() {
    static const char* const forms[] = {"\x1bOP",    "\x1b[11~", "\x1b[1;2P",
                                        "\x1b[1;5P", "\x1b[[A",  "\x1b[P"};
    return forms[below(sizeof forms / sizeof forms[0])];
  }
  std::string f4() {
    static const char* const forms[] = {"\x1bOS", "\x1b[14~", "\x1b[1;3S", "\x1b[1;2S", "\x1b[[D"};
    return forms[below(sizeof forms / sizeof forms[0])];
  }

  std::string any() {
    const int r = below(100);
    if (r < 30) return printable();
    if (r < 40) return control();
    if (r < 55) return knownKey();
    if (r < 65) return randomCsi();
    if (r < 68) return randomSs3();
    if (r < 73) return alt();
    if (r < 77) return cutSequence();
    if (r < 83) return utf8();
    if (r < 92) return brokenUtf8();
    if (r < 96) return f1();
    // F4, then a key to leave the help screen with.
    return f4() + byte('a', 'z');
  }

 private:
  std::mt19937 random_;
};

struct Decoded {
  uint32_t keys = 0, f1 = 0, f4 = 0, f2OrF3 = 0;
  bool endsInF4 = false;         // the last event is an F4: a key must follow
  bool f4WithoutLetter = false;  // an F4 followed by something else
};

// A key pressed: whole, or going down (repeats too) where releases come.
bool isPress(const term::InputEvent& e) {
  return e.kind == term::InputEvent::Kind::kKey || e.kind == term::InputEvent::Kind::kKeyDown;
}

bool isLetter(const term::InputEvent& e) {
  return isPress(e) && e.modifiers == 0 &&
         ((e.makeCode >= M::Q && e.makeCode <= M::P) ||
          (e.makeCode >= M::A && e.makeCode <= M::L) || (e.makeCode >= M::Z && e.makeCode <= M::M));
}

Decoded decode(term::KeyReader& reader, const std::string& piece) {
  std::vector<term::InputEvent> events;
  term::InputEvent e;
  const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
  for (size_t at = 0; at < piece.size();) {
    at += reader.push(bytes + at, piece.size() - at);
    while (reader.next(e) == term::KeyReader::Got::kEvent) events.push_back(e);
  }
  Decoded d;
  for (size_t i = 0; i < events.size(); ++i) {
    const term::InputEvent& e = events[i];
    if (!isPress(e)) continue;
    ++d.keys;
    if (e.makeCode == M::F1) ++d.f1;
    if (e.makeCode == M::F2 || e.makeCode == M::F3) ++d.f2OrF3;
    if (e.makeCode != M::F4) continue;
    ++d.f4;
    if (i + 1 == events.size())
      d.endsInF4 = true;
    else if (!isLetter(events[i + 1]))
      d.f4WithoutLetter = true;
  }
  return d;
}

}  // namespace

StressInput makeStressInput(size_t length, uint32_t seed, bool kitty) {
  StressInput in;
  in.bytes.reserve(length + 16);
  Pieces pieces(seed);
  term::KeyReader reader;
  reader.setDialect(
      term::dialectOf(kitty ? term::KeyReporting::kKitty : term::KeyReporting::kDefault));
  while (in.bytes.size() < length) {
    std::string piece = pieces.any();
    if (in.bytes.size() + piece.size() > length) piece.resize(length - in.bytes.size());
    term::KeyReader trial = reader;
    Decoded d = decode(trial, piece);
    // F4 can also come out of pieces that were not meant as F4 (a cut
    // sequence finished by the next piece, a random CSI): it gets its key
    // all the same.
    if (d.endsInF4 && in.bytes.size() + piece.size() < length) {
      piece += pieces.byte('a', 'z');
      trial = reader;
      d = decode(trial, piece);
    }
    if (d.f2OrF3 != 0 || d.f4WithoutLetter) continue;
    reader = trial;
    in.bytes += piece;
    in.keys += d.keys;
    in.f1 += d.f1;
    in.f4 += d.f4;
  }
  // Whatever the reader still holds at the end is what the lone-ESC
  // timeout will make of it.
  std::vector<term::InputEvent> events;
  reader.expire();
  for (term::InputEvent e; reader.next(e) == term::KeyReader::Got::kEvent;) events.push_back(e);
  for (const term::InputEvent& e : events)
    if (isPress(e) && (e.makeCode == M::F2 || e.makeCode == M::F3)) ++in.f2OrF3;
  return in;
}

}  // namespace ta::bench
