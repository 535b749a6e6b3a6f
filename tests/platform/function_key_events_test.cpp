#include "platform/function_key_events.h"

#include <gtest/gtest.h>

namespace ta {
namespace {

int lastRun = 0;
void command1() {
  lastRun = 1;
}
void command2() {
  lastRun = 2;
}
void command3() {
  lastRun = 3;
}
void command4() {
  lastRun = 4;
}
constexpr Command kCommands[5] = {nullptr, command1, command2, command3, command4};

// Every delivery also holds anyDeliverable to its word: true exactly when
// a command comes, held and unbound presses pending or not.
int deliver(FunctionKeyEvents& events) {
  const bool announced = events.anyDeliverable();
  const Command c = events.takeDeliverable();
  EXPECT_EQ(announced, c != nullptr);
  if (c == nullptr) return 0;
  lastRun = 0;
  c();
  return lastRun;
}

class FunctionKeyEventsTest : public ::testing::Test {
 protected:
  void armAndBind(int key) {
    events.arm(key);
    events.bind(key, kCommands[key]);
  }
  FunctionKeyEvents events;
};

TEST_F(FunctionKeyEventsTest, UnarmedPressesAreOrdinaryKeystrokes) {
  for (int key = 1; key <= 4; ++key) EXPECT_FALSE(events.press(key));
  EXPECT_EQ(deliver(events), 0);
}

TEST_F(FunctionKeyEventsTest, ArmedButUnboundPressWaitsForTheBinding) {
  events.arm(2);
  EXPECT_TRUE(events.press(2));
  EXPECT_EQ(deliver(events), 0);
  events.bind(2, command2);
  EXPECT_EQ(deliver(events), 2);
}

TEST_F(FunctionKeyEventsTest, OneEventPerDeliveryInPressOrder) {
  for (int key = 1; key <= 4; ++key) armAndBind(key);
  events.press(3);
  events.press(1);
  events.press(4);
  EXPECT_EQ(deliver(events), 3);
  EXPECT_EQ(deliver(events), 1);
  EXPECT_EQ(deliver(events), 4);
  EXPECT_EQ(deliver(events), 0);
}

TEST_F(FunctionKeyEventsTest, PressOrderHoldsAcrossALateBinding) {
  events.arm(1);
  armAndBind(2);
  events.press(1);  // remembered, unbound
  events.press(2);
  events.bind(1, command1);
  EXPECT_EQ(deliver(events), 1);
  EXPECT_EQ(deliver(events), 2);
}

TEST_F(FunctionKeyEventsTest, HeldKeyRemembersSeveralPressesAsOneUntilArmedAgain) {
  armAndBind(4);
  events.press(4);
  EXPECT_EQ(deliver(events), 4);
  EXPECT_TRUE(events.held(4));
  EXPECT_TRUE(events.press(4));
  EXPECT_TRUE(events.press(4));
  EXPECT_TRUE(events.press(4));
  EXPECT_EQ(deliver(events), 0);
  events.arm(4);
  EXPECT_FALSE(events.held(4));
  EXPECT_EQ(deliver(events), 4);
  events.arm(4);
  EXPECT_EQ(deliver(events), 0);
}

TEST_F(FunctionKeyEventsTest, OtherKeysStayLiveWhileOneIsHeld) {
  armAndBind(3);
  armAndBind(1);
  events.press(3);
  EXPECT_EQ(deliver(events), 3);
  events.press(3);
  events.press(1);
  EXPECT_EQ(deliver(events), 1);
  EXPECT_EQ(deliver(events), 0);
}

TEST_F(FunctionKeyEventsTest, ResetDiscardsEverything) {
  for (int key = 1; key <= 4; ++key) armAndBind(key);
  events.press(1);
  events.press(2);
  EXPECT_EQ(deliver(events), 1);
  events.reset();
  for (int key = 1; key <= 4; ++key) {
    EXPECT_FALSE(events.armed(key));
    EXPECT_FALSE(events.held(key));
    EXPECT_FALSE(events.pending(key));
  }
  armAndBind(2);
  EXPECT_EQ(deliver(events), 0);  // the press before the reset is gone
}

}  // namespace
}  // namespace ta
