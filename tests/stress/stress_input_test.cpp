// The stress input keeps its promises: exactly the length asked for, no F2
// or F3 however the program decodes it (or the stress run would end early
// and prove nothing), F1 and F4 in it, a key after every F4 (or the help
// screen would swallow the rest), and every kind of input it claims to hold.
#include "stress_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "term/input/key_reader.h"

namespace ta::bench {
namespace {

using term::InputEvent;

using M = MakeCode;

struct Case {
  size_t length;
  uint32_t seed;
};

const Case kCases[] = {{2'000, 1}, {50'000, 2}, {200'000, 7}};

// The events of the whole stream, read in chunks of the given size as the
// program's reads would cut it.
std::vector<InputEvent> decodeInChunks(const std::string& bytes, size_t chunk) {
  term::KeyReader reader;
  std::vector<InputEvent> events;
  InputEvent e;
  for (size_t at = 0; at < bytes.size();) {
    at += reader.push(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                      std::min(chunk, bytes.size() - at));
    while (reader.next(e) == term::KeyReader::Got::kEvent) events.push_back(e);
  }
  reader.expire();
  while (reader.next(e) == term::KeyReader::Got::kEvent) events.push_back(e);
  return events;
}

bool isKey(const InputEvent& e, MakeCode make) {
  return e.kind == InputEvent::Kind::kKey && e.makeCode == make;
}

TEST(StressInput, NeverHoldsF2OrF3HoweverItIsRead) {
  for (const Case& c : kCases) {
    const StressInput in = makeStressInput(c.length, c.seed);
    EXPECT_EQ(in.bytes.size(), c.length) << c.seed;
    EXPECT_EQ(in.f2OrF3, 0u) << c.seed;
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, c.length}) {
      const std::vector<InputEvent> events = decodeInChunks(in.bytes, chunk);
      const auto f2OrF3 = std::count_if(events.begin(), events.end(), [](const InputEvent& e) {
        return isKey(e, M::F2) || isKey(e, M::F3);
      });
      EXPECT_EQ(f2OrF3, 0) << "seed " << c.seed << ", reads of " << chunk;
    }
  }
}

TEST(StressInput, EveryF4IsFollowedByAKeyAndF1Comes) {
  for (const Case& c : kCases) {
    const StressInput in = makeStressInput(c.length, c.seed);
    const std::vector<InputEvent> events = decodeInChunks(in.bytes, 4096);
    size_t f1 = 0, f4 = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      if (isKey(events[i], M::F1)) ++f1;
      if (!isKey(events[i], M::F4)) continue;
      ++f4;
      // The last F4 may sit at the very end, its key cut off by the length.
      if (i + 1 == events.size()) continue;
      const InputEvent& next = events[i + 1];
      EXPECT_TRUE(next.kind == InputEvent::Kind::kKey && next.makeCode >= M::Q &&
                  next.makeCode <= M::M)
          << "seed " << c.seed << ": the event after F4 number " << f4 << " is no letter";
    }
    EXPECT_GT(f1, 0u) << c.seed;
    EXPECT_GT(f4, 0u) << c.seed;
    EXPECT_EQ(f1, in.f1) << c.seed;
    EXPECT_EQ(f4, in.f4) << c.seed;
  }
}

TEST(StressInput, HoldsEveryKindOfInput) {
  for (const Case& c : kCases) {
    if (c.length < 50'000) continue;  // too short to be sure of every kind
    const std::string bytes = makeStressInput(c.length, c.seed).bytes;
    auto has = [&](auto predicate) { return std::any_of(bytes.begin(), bytes.end(), predicate); };
    EXPECT_TRUE(has([](char b) { return b >= 0x20 && b < 0x7F; })) << "printable, " << c.seed;
    EXPECT_TRUE(has([](char b) { return b >= 0 && b < 0x20 && b != 0x1B; })) << "control";
    EXPECT_NE(bytes.find("\x1b["), std::string::npos) << "CSI sequences, " << c.seed;
    EXPECT_NE(bytes.find("\x1bO"), std::string::npos) << "SS3 sequences, " << c.seed;
    EXPECT_NE(bytes.find("\xc3\xa9"), std::string::npos) << "valid UTF-8, " << c.seed;
    EXPECT_TRUE(has([](char b) { return static_cast<uint8_t>(b) >= 0xF5; }))
        << "bytes UTF-8 never uses, " << c.seed;
  }
}

TEST(StressInput, TheSeedDecidesTheStream) {
  EXPECT_EQ(makeStressInput(10'000, 3).bytes, makeStressInput(10'000, 3).bytes);
  EXPECT_NE(makeStressInput(10'000, 3).bytes, makeStressInput(10'000, 4).bytes);
}

}  // namespace
}  // namespace ta::bench
