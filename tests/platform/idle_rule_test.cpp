// When the program counts as idle: the rule the simulated PC, TYPEAHD.COM
// and its test build all follow.
#include "platform/idle_rule.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ta::test {
namespace {

// One read per step, written as a word: "t30" the tail read with value 30,
// "k" an empty key read, "K" a key read that finds a key (or the pending
// Ctrl-Break), "-" a step with no read (any other platform call). The
// verdict has one letter per word: 'I' where that read finds the program
// idle, '.' elsewhere. A '!' before a tail read: a Ctrl-Break emptied the
// ring while that read found the program idle (the simulated PC presses
// keys just there).
// The steps are counted from firstStep.
std::string verdicts(const std::string& reads, uint32_t firstStep = 1) {
  IdleRule rule;
  std::istringstream words(reads);
  std::string word, out;
  for (uint32_t step = firstStep; words >> word; ++step) {
    bool idle = false;
    if (word[0] == '!') {
      word = word.substr(1);
      rule.ringEmptied();
    }
    if (word[0] == 't') {
      const uint8_t tail = static_cast<uint8_t>(std::stoi(word.substr(1)));
      idle = rule.wouldIdleAtTailRead(step, tail);
      rule.recordTailRead(step, tail);
    } else if (word == "k" || word == "K") {
      const bool empty = word == "k";
      idle = rule.wouldIdleAtKeyRead(step, empty);
      rule.recordKeyRead(step, empty);
    }
    out += idle ? 'I' : '.';
  }
  return out;
}

std::string repeat(const std::string& word, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += word + " ";
  return s;
}

struct Case {
  const char* what;
  std::string reads;
  std::string expected;
};

TEST(IdleRule, VerdictOfEveryRead) {
  const Case cases[] = {
      {"the poll loop: idle from the third unchanged read on", "t30 t30 t30 t30", "..II"},
      {"a moved tail starts the count again", "t30 t30 t32 t32 t32", "....I"},
      {"the catch-up loop reads the head between two tail reads", "t30 - t30 - t30 t30 t30",
       "......I"},
      {"a step between breaks the run", "t30 t30 - t30 t30", "....."},
      {"the drains' fifty empty reads are busy; the fifty-first is the wait",
       repeat("k", 50) + "k k", std::string(50, '.') + "II"},
      {"a key found between empty reads starts the count again",
       repeat("k", 40) + "K " + repeat("k", 50) + "k",
       std::string(40, '.') + "." + std::string(50, '.') + "I"},
      {"so does the pending Ctrl-Break, read as a key",
       repeat("k", 50) + "K " + repeat("k", 50) + "k",
       std::string(50, '.') + "." + std::string(50, '.') + "I"},
      {"a found key is never idle", repeat("k", 60) + "K",
       std::string(50, '.') + std::string(10, 'I') + "."},
      {"a step between empty reads breaks the run", repeat("k", 30) + "- " + repeat("k", 30),
       std::string(61, '.')},
      {"tail reads and key reads keep their own runs", "t30 t30 k t30 t30 t30", ".....I"},
      {"after a Ctrl-Break the poll loop's and the catch-up loop's reads are busy again",
       "t32 t32 t32 !t32 t32 t32 t32", "..II..I"},
  };
  for (const Case& c : cases) EXPECT_EQ(verdicts(c.reads), c.expected) << c.what;
  EXPECT_EQ(verdicts("t30 t30 t30 t30 - t30", 0xFFFFFFFE), "..II..")
      << "steps consecutive across the wrap of the count, and a gap there";
}

}  // namespace
}  // namespace ta::test
