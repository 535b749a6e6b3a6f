// The way in, event by event: the terminal's bytes through the real key
// reader into the simulated PC's keyboard, each event recorded, and the
// record's two forms, the input panel's line and the log's JSON object,
// checked against the table and against each other: every JSON line
// parses and holds what the panel shows.
#include "term/input_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "term/key_reporting.h"

namespace ta::term {
namespace {

using ta::sim::SimulatedPc;
using json = nlohmann::json;

struct Expected {
  const char* key;  // the panel's key field: the key, and "release" or "repeat" where so
  const char* codes;
  const char* outcome;
};

struct Case {
  const char* what;
  KeyReporting reporting;
  std::function<void(SimulatedPc&)> before;
  std::string bytes;
  std::vector<Expected> events;
};

void nothing(SimulatedPc&) {}
void fullBuffer(SimulatedPc& pc) {
  for (int i = 0; i < kMostKeysQueued; ++i) pc.pressKey(MakeCode::Z);
}
void armedF2(SimulatedPc& pc) {
  pc.functionKeys().arm(2);
}

// The records of the bytes' events, each 5 ms after the one before; the
// answers and the bytes that are nothing for the PC are taken as the
// driver takes them.
std::vector<InputRecord> recordsOf(const Case& c, SimulatedPc& pc) {
  KeyReader reader;
  reader.setDialect(dialectOf(c.reporting));
  InputRecorder recorder(1000);
  std::vector<InputRecord> records;
  int64_t now = 1000;
  const auto take = [&] {
    InputEvent e;
    while (reader.next(e) == KeyReader::Got::kEvent) {
      now += 5;
      if (e.isAnswer() || e.kind == InputEvent::Kind::kUnknown)
        records.push_back(recorder.taken(e, reader.lastBytes(), "taken", now));
      else
        records.push_back(recorder.press(pc, e, reader.lastBytes(), now));
    }
  };
  reader.push(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
  take();
  reader.expire();
  take();
  return records;
}

std::string joined(const json& codes) {
  std::string s;
  for (const json& code : codes) s += (s.empty() ? "" : " ") + code.get<std::string>();
  return s;
}

TEST(InputRecord, EachEventAsThePanelAndTheLogShowIt) {
  using R = KeyReporting;
  const Case cases[] = {
      {"a letter", R::kXterm, nothing, "a", {{"A", "1E 9E", "stored 61 1E at 1054"}}},
      {"the grey Up",
       R::kXterm,
       nothing,
       "\x1b[A",
       {{"Up", "E0 48 E0 C8", "stored E0 48 at 1054"}}},
      {"Shift-F1 in xterm",
       R::kXterm,
       nothing,
       "\x1b[1;2P",
       {{"Shift+F1", "3B BB", "stored 00 54 at 1054"}}},
      {"a key the full buffer refuses",
       R::kXterm,
       fullBuffer,
       "a",
       {{"A", "1E 9E", "refused: buffer full"}}},
      {"F2 armed: the command", R::kXterm, armedF2, "\x1bOQ", {{"F2", "3C BC", "command F2"}}},
      {"Alt with pad 6 and pad 5 in xterm, ended by the next key",
       R::kXterm,
       nothing,
       "\x1bO3v\x1bO3ux",
       {{"Shift+Alt+pad 6", "38 4D CD", "part of Alt + pad 6"},
        {"Shift+Alt+pad 5", "4C CC", "part of Alt + pad 6 5"},
        {"X", "B8 2D AD", "stored 41 00 at 1054, 78 2D at 1056"}}},
      {"Alt with pad 6 and pad 5 in kitty, ended by Alt going up",
       R::kKitty,
       nothing,
       "\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u"
       "\x1b[57443;129:3u",
       {{"Alt", "38", "shift state only"},
        {"Alt+pad 6 (Num Lock on)", "45 C5 4D", "part of Alt + pad 6"},
        {"Alt+pad 6 (Num Lock on) release", "CD", "nothing stored"},
        {"Alt+pad 5 (Num Lock on)", "4C", "part of Alt + pad 6 5"},
        {"Alt+pad 5 (Num Lock on) release", "CC", "nothing stored"},
        {"Alt (Num Lock on) release", "B8", "stored 41 00 at 1054"}}},
      {"Left Shift alone in kitty",
       R::kKitty,
       nothing,
       "\x1b[57441;2u\x1b[57441;1:3u",
       {{"Left Shift", "2A", "shift state only"},
        {"Left Shift release", "AA", "shift state only"}}},
      {"a held key's repeat in kitty",
       R::kKitty,
       nothing,
       "\x1b[98u\x1b[98;1:2u\x1b[98;1:3u",
       {{"B", "30", "stored 62 30 at 1054"},
        {"B repeat", "30", "stored 62 30 at 1056"},
        {"B release", "B0", "nothing stored"}}},
      {"Ctrl-Pause in kitty, behind a key",
       R::kKitty,
       nothing,
       "\x1b[97u\x1b[57362;5u",
       {{"A", "1E", "stored 61 1E at 1054"},
        {"Ctrl+Pause", "", "Ctrl-Break emptied the buffer; stored 00 00 at 1054"}}},
      {"Ctrl-Pause in kitty",
       R::kKitty,
       nothing,
       "\x1b[57362;5u",
       {{"Ctrl+Pause", "", "Ctrl-Break emptied the buffer; stored 00 00 at 1054"}}},
      {"a character typed as itself",
       R::kXterm,
       nothing,
       "\xc3\xa9",
       {{"character 130", "", "stored 82 00 at 1054"}}},
      {"a character code page 437 lacks",
       R::kXterm,
       nothing,
       "\xe2\x82\xac",
       {{"a character code page 437 lacks", "", "refused: not in code page 437"}}},
      {"a sequence no key sends", R::kXterm, nothing, "\x1b[99~", {{"unknown", "", "taken"}}},
      {"the version answer",
       R::kDefault,
       nothing,
       "\x1bP>|XTerm(379)\x1b\\",
       {{"answer: XTerm(379)", "", "taken"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedPc pc;
    c.before(pc);
    const std::vector<InputRecord> records = recordsOf(c, pc);
    ASSERT_EQ(records.size(), c.events.size());
    std::string bytesSeen;
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("event " + std::to_string(i + 1));
      const InputRecord& r = records[i];
      const PanelLine line = panelLine(r);
      EXPECT_EQ(line.field[0], "5");
      EXPECT_EQ(line.field[3], c.events[i].key);
      EXPECT_EQ(line.field[4], c.events[i].codes);
      EXPECT_EQ(line.field[5], c.events[i].outcome);
      bytesSeen += r.bytes;

      std::string text;
      appendJsonLine(r, text);
      ASSERT_EQ(text.back(), '\n');
      ASSERT_EQ(text.find('\n'), text.size() - 1) << "one line";
      const json j = json::parse(text);
      EXPECT_EQ(j["t_ms"], 5 * (i + 1));
      EXPECT_EQ(std::to_string(j["dt_ms"].get<int>()), line.field[0]);
      EXPECT_EQ(j["bytes"], line.field[1]);
      EXPECT_EQ(j["text"], line.field[2]);
      const std::string event = j["event"];
      const std::string key = j["key"].is_null() ? event : j["key"].get<std::string>();
      EXPECT_EQ(event == "release" || event == "repeat" ? key + " " + event : key, line.field[3]);
      EXPECT_EQ(joined(j["codes"]), line.field[4]);
      EXPECT_EQ(j["outcome"], line.field[5]);
      // What was stored, and where, is the outcome's last keystroke.
      if (j["stored"].is_null()) {
        EXPECT_TRUE(j["slot"].is_null());
        EXPECT_EQ(line.field[5].find(" at "), std::string::npos);
      } else {
        const std::string tail =
            j["stored"].get<std::string>() + " at " + std::to_string(j["slot"].get<int>());
        EXPECT_EQ(line.field[5].substr(line.field[5].size() - tail.size()), tail);
      }
    }
    // Every byte goes with one event, in order.
    EXPECT_EQ(bytesSeen, c.bytes);
  }
}

}  // namespace
}  // namespace ta::term
