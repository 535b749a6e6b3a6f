#include "buffer/buffer_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ta {
namespace {

struct PointerCase {
  const char* name;
  int16_t head, tail;
  int16_t last, count, headAddress, lastAddress, tailAddress;
  std::vector<std::pair<int, int>> ranks;  // non-zero entries: slot, rank
};

void PrintTo(const PointerCase& c, std::ostream* out) {
  *out << c.name;
}

class WorkedExamples : public ::testing::TestWithParam<PointerCase> {};

TEST_P(WorkedExamples, DeriveLastCountAddressesAndRanks) {
  const PointerCase& c = GetParam();
  const BufferPointers p = derivePointers(BufferSnapshot{c.head, c.tail});
  EXPECT_EQ(p.head, c.head);
  EXPECT_EQ(p.tail, c.tail);
  EXPECT_EQ(p.last, c.last);
  EXPECT_EQ(p.count, c.count);
  EXPECT_EQ(p.headAddress, c.headAddress);
  EXPECT_EQ(p.lastAddress, c.lastAddress);
  EXPECT_EQ(p.tailAddress, c.tailAddress);

  RelativePositions ranks;
  rankSlots(p, ranks);
  int expected[17] = {};
  for (auto [slot, rank] : c.ranks) expected[slot] = rank;
  for (int slot = 1; slot <= 16; ++slot) EXPECT_EQ(ranks[slot], expected[slot]) << "slot " << slot;
}

std::vector<std::pair<int, int>> run(int fromSlot, int toSlot, int firstRank) {
  std::vector<std::pair<int, int>> out;
  for (int s = fromSlot; s <= toSlot; ++s) out.push_back({s, firstRank++});
  return out;
}

std::vector<std::pair<int, int>> join(std::vector<std::pair<int, int>> a,
                                      const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Buffer, WorkedExamples,
    ::testing::Values(
        PointerCase{"EmptyAtRingStart", 30, 30, 30, 0, 1054, 1054, 1054, {}},
        PointerCase{"EmptyElsewhere", 44, 44, 44, 0, 1068, 1068, 1068, {}},
        PointerCase{"OneKey", 30, 32, 30, 1, 1054, 1054, 1056, {{1, 1}}},
        PointerCase{"OneKeyInLastSlot", 60, 30, 60, 1, 1084, 1084, 1054, {{16, 1}}},
        PointerCase{
            "TailWrappedToRingStart", 56, 30, 60, 3, 1080, 1084, 1054, {{14, 1}, {15, 2}, {16, 3}}},
        PointerCase{
            "WrapAround", 58, 34, 32, 4, 1082, 1056, 1058, {{15, 1}, {16, 2}, {1, 3}, {2, 4}}},
        PointerCase{"FullHeadAtRingStart", 30, 60, 58, 15, 1054, 1082, 1084, run(1, 15, 1)},
        PointerCase{"FullWrapped", 40, 38, 36, 15, 1064, 1060, 1062,
                    join(run(6, 16, 1), run(1, 4, 12))}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots from the head slot, included, forward around the ring to the tail
// slot, excluded: counted by walking, not by formula.
int walkCount(int head, int tail) {
  int n = 0;
  for (int off = head; off != tail; off = off == 60 ? 30 : off + 2) ++n;
  return n;
}

TEST(BufferPointers, EveryPairOfSlotOffsetsCountsLikeAWalkAroundTheRing) {
  for (int head = 30; head <= 60; head += 2) {
    for (int tail = 30; tail <= 60; tail += 2) {
      SCOPED_TRACE(::testing::Message() << "head " << head << " tail " << tail);
      const BufferPointers p = derivePointers(BufferSnapshot{int16_t(head), int16_t(tail)});
      const int count = walkCount(head, tail);
      EXPECT_EQ(p.count, count);
      if (count > 0) {
        EXPECT_EQ(p.last, tail == 30 ? 60 : tail - 2);
      }
      if (count == 0) {
        EXPECT_EQ(p.last, head);
      }

      RelativePositions ranks;
      rankSlots(p, ranks);
      int off = head;
      for (int rank = 1; rank <= count; ++rank, off = off == 60 ? 30 : off + 2)
        EXPECT_EQ(ranks[(off - 28) / 2], rank);
      int zeros = 0;
      for (int slot = 1; slot <= 16; ++slot) zeros += ranks[slot] == 0;
      EXPECT_EQ(zeros, 16 - count);
      if (count == 15) {
        EXPECT_EQ(ranks[(tail - 28) / 2], 0);
      }
    }
  }
}

// Bytes the standard data area never holds: whatever they are, ranking stays
// inside its sixteen entries (the sanitizer build checks every access too).
TEST(BufferPointers, AnyHeadAndTailBytesStayInsideTheRankTable) {
  struct Guarded {
    int16_t before[8];
    RelativePositions ranks;
    int16_t after[8];
  };
  for (int head = 0; head < 256; ++head) {
    for (int tail = 0; tail < 256; ++tail) {
      Guarded g{};
      for (int16_t& v : g.before) v = 0x5A5A;
      for (int16_t& v : g.after) v = 0x5A5A;
      const BufferPointers p = derivePointers(BufferSnapshot{int16_t(head), int16_t(tail)});
      rankSlots(p, g.ranks);
      for (int16_t v : g.before) ASSERT_EQ(v, 0x5A5A) << head << "/" << tail;
      for (int16_t v : g.after) ASSERT_EQ(v, 0x5A5A) << head << "/" << tail;
    }
  }
}

TEST(BufferPointers, AnOddHeadByteLeavesNoStaleRank) {
  RelativePositions ranks;
  rankSlots(derivePointers(BufferSnapshot{30, 40}), ranks);
  ASSERT_EQ(ranks[1], 1);
  rankSlots(derivePointers(BufferSnapshot{31, 31}), ranks);  // count 0
  for (int slot = 1; slot <= 16; ++slot) EXPECT_EQ(ranks[slot], 0) << "slot " << slot;
}

}  // namespace
}  // namespace ta
