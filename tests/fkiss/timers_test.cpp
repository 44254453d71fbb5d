// Alarm timers: which timers one AdvanceTimers call fires, the lateness
// handed to ALARM lists, the backlog limit, and the 1 ms tick itself.
#include <string>

#include "fkiss_fixture.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

class TimersTest : public FkissTest {
 protected:
  void SetUp() override {
    FkissTest::SetUp();
    BuildSet({{1, "a.cel", 0x001}});
  }
};

TEST_F(TimersTest, OnlyTheHighestTimerFiresLate) {
  struct Case {
    const char* extra;
    uint16_t highest;
    int16_t rearmed;
    uint16_t ticksLeft;
  } cases[] = {
      {"", 7, 97, 0},          // timer 7 is HighestTimer: fires 3 ms late
      {";@set(9)\n", 9, 100, 3},  // a higher number limits the step to 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highest);
    FkissRelease();
    CompileScript(std::string(";@alarm(7) timer(7, 100)\n") + c.extra);
    ASSERT_EQ(HighestTimer, c.highest);
    TimerTable[7] = 100;
    TickCount = 103;
    AdvanceTimers();
    EXPECT_EQ(TimerTable[7], c.rearmed);
    EXPECT_EQ(TickCount, c.ticksLeft);
  }
}

TEST_F(TimersTest, OneCallFiresOnlyTheTimersDueFirst) {
  CompileScript(";@alarm(1) debug(\"one\")\n;@alarm(2) debug(\"two\")\n;@set(5)\n");
  Out();
  TimerTable[1] = 60;
  TimerTable[2] = 30;
  TickCount = 200;
  AdvanceTimers();
  EXPECT_EQ(Out(), "two\n");
  EXPECT_EQ(TickCount, 170);
  AdvanceTimers();
  EXPECT_EQ(Out(), "one\n");
  AdvanceTimers();
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(TickCount, 0);
  EXPECT_EQ(TimerTable[1], TimerIdle);
  EXPECT_EQ(TimerTable[2], TimerIdle);
}

TEST_F(TimersTest, TimersDueTogetherFireInNumberOrder) {
  struct Case {
    const char* firstList;
    const char* out;
  } cases[] = {
      {"debug(\"two\")", "two\nthree\n"},
      {"debug(\"two\") timer(3, 0)", "two\n"},   // the first stops the second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstList);
    FkissRelease();
    CompileScript(std::string(";@alarm(3) debug(\"three\")\n;@alarm(2) ") + c.firstList +
                  "\n;@set(5)\n");
    Out();
    TimerTable[2] = 50;
    TimerTable[3] = 50;
    TickCount = 50;
    AdvanceTimers();
    EXPECT_EQ(Out(), c.out);
  }
}

TEST_F(TimersTest, BacklogBeyondThirtySecondsIsForgotten) {
  struct Case {
    uint16_t ticks;
    int16_t timer1Left;
  } cases[] = {
      {31000, 1900},   // 900 ms of the backlog above 30000 are dropped
      {40000, 2000},   // beyond 32767 everything above 30000 is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    FkissRelease();
    CompileScript(";@alarm(0) nop()\n;@alarm(1) nop()\n;@set(2)\n");
    TimerTable[0] = 100;
    TimerTable[1] = 32000;
    TickCount = c.ticks;
    AdvanceTimers();
    EXPECT_EQ(TimerTable[0], TimerIdle);
    EXPECT_LE(TickCount, 30000);
    AdvanceTimers();
    EXPECT_EQ(TimerTable[1], c.timer1Left);
    EXPECT_EQ(TickCount, 0);
  }
}

TEST_F(TimersTest, TimerActionsArmAndStop) {
  CompileScript(
      ";@begin() timer(4, 0) randomtimer(5, 0, 7) randomtimer(6, 50, 10) randomtimer(8, 20, 0)"
      " timer(9, -5)\n"
      ";@alarm(3) randomtimer(3, 100, 1)\n");
  TimerTable[4] = 100;
  TimerTable[5] = 100;
  RaiseEvent(EventBegin, 0);
  EXPECT_EQ(TimerTable[4], TimerIdle);
  EXPECT_EQ(TimerTable[5], TimerIdle);
  EXPECT_GE(TimerTable[6], 50);
  EXPECT_LE(TimerTable[6], 59);
  EXPECT_EQ(TimerTable[8], 20);
  EXPECT_EQ(TimerTable[9], -5);
  // Timer 3 is HighestTimer here, so it may fire late; its list keeps the rhythm.
  ASSERT_EQ(HighestTimer, 9);
  for (int t = 0; t < TimerCount; ++t) TimerTable[t] = TimerIdle;
  HighestTimer = 3;
  TimerTable[3] = 10;
  TickCount = 13;
  AdvanceTimers();
  EXPECT_EQ(TimerTable[3], 97);
}

TEST_F(TimersTest, NothingAdvancesWhileTheScriptIsOff) {
  CompileScript(";@alarm(0) debug(\"zero\")\n");
  Out();
  ModeFlags &= uint16_t(~ModeFkiss);
  TimerTable[0] = 5;
  TickCount = 10;
  AdvanceTimers();
  EXPECT_EQ(TimerTable[0], 5);
  EXPECT_EQ(TickCount, 10);
  EXPECT_EQ(Out(), "");
}

TEST_F(TimersTest, TickHandlerCountsMillisecondsWhileUnmasked) {
  InterruptHandler original = GetVector(0x08);
  CompileScript(";@begin()\n");
  EXPECT_NE(GetVector(0x08), original);
  InstallTickTimer();   // a second install must not lose the saved vector
  EXPECT_TRUE(PortIn(0x02) & 1) << "installing leaves IRQ 0 masked";

  StartTickTimer();
  EXPECT_FALSE(PortIn(0x02) & 1);
  FakeAdvanceClock(25);
  MachinePoll();
  EXPECT_EQ(TickCount, 25);
  ClearTicks();
  EXPECT_EQ(TickCount, 0);

  // Even with the script switched off (space ran out), the hook goes away.
  ModeFlags &= uint16_t(~ModeFkiss);
  RemoveTickTimer();
  EXPECT_EQ(GetVector(0x08), original);
  EXPECT_TRUE(PortIn(0x02) & 1);
  FakeAdvanceClock(10);
  MachinePoll();
  EXPECT_EQ(TickCount, 0);

  InstallTickTimer();   // nothing while the script is off
  EXPECT_EQ(GetVector(0x08), original);
}

// The idle wait sleeps until the machine was told: the first armed timer
// less the ticks not yet served, none when no timer is armed or the script
// is off.
TEST_F(TimersTest, AdvancingTellsTheMachineWhenTheNextTimerIsDue) {
  CompileScript(";@alarm(1) timer(2, 500)\n;@alarm(2) debug(\"two\")\n;@set(5)\n");
  AdvanceTimers();
  EXPECT_EQ(FakeWakeAfter(), MachineNoDeadline);
  TimerTable[1] = 300;
  TimerTable[3] = 40;
  TickCount = 10;
  EXPECT_EQ(NextTimerDeadline(), 30u);
  TimerTable[3] = TimerIdle;
  TickCount = 100;
  AdvanceTimers();   // nothing due: 100 ms served
  EXPECT_EQ(FakeWakeAfter(), 200u);
  TickCount = 250;
  EXPECT_EQ(NextTimerDeadline(), 0u) << "due but not yet served";
  AdvanceTimers();   // timer 1 fires and arms timer 2
  EXPECT_EQ(FakeWakeAfter(), 450u);
  ModeFlags &= uint16_t(~ModeFkiss);
  EXPECT_EQ(NextTimerDeadline(), MachineNoDeadline);
}

}  // namespace
