// Alarms: due times on the engine's clock, the order of alarms due together,
// re-arming from an alarm, the backlog limit, and the 1 ms tick itself.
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
    SetBuilder().Object(1, "a.cel", 0, 0x001).Install();
  }
  // Lets the clock reach `at` and runs the timers once.
  void CallAt(int64_t at) {
    TickCount = uint32_t(at - FkissClock);
    AdvanceTimers();
  }
  const AlarmRow& Alarm(int32_t number) { return AlarmTable[size_t(AlarmRowOfNumberIfAny(number))]; }
};

TEST_F(TimersTest, TimelineOfDueTimes) {
  CompileScript(
      ";@press(#1) timer(1,100) timer(2,150)\n"
      ";@alarm(1) debug(\"1\") timer(1,100)\n"
      ";@alarm(2) debug(\"2\") timer(3,-10)\n"
      ";@alarm(3) debug(\"3\")\n");
  Out();
  CallAt(1000);
  RaiseEvent(EventPress, 1);
  EXPECT_EQ(Alarm(1).due, 1100);
  EXPECT_EQ(Alarm(2).due, 1150);
  struct Step {
    int64_t at;
    const char* fired;
  } steps[] = {{1099, ""}, {1104, "1\n"}, {1160, "2\n"}, {1161, "3\n"}, {1250, "1\n"}, {40000, "1\n"}, {40001, "1\n"}};
  for (const Step& s : steps) {
    CallAt(s.at);
    EXPECT_EQ(Out(), s.fired) << s.at;
  }
  // After the stall the alarm was lifted to 30 s of backlog and catches up
  // one firing per call.
  EXPECT_EQ(Alarm(1).due, 10200);
}

TEST_F(TimersTest, RearmingFromAnAlarmKeepsItsRhythm) {
  CompileScript(";@begin() timer(1,100)\n;@alarm(1) debug(\"tick\") timer(1,100)\n");
  RaiseEvent(EventBegin, 0);
  Out();
  for (int64_t at : {103, 204, 299, 300}) CallAt(at);
  EXPECT_EQ(Out(), "tick\ntick\ntick\n");
  EXPECT_EQ(Alarm(1).due, 400);
}

TEST_F(TimersTest, AlarmsDueTogetherFireByNumberAndCanStopEachOther) {
  struct Case {
    const char* firstHandler;
    const char* out;
  } cases[] = {
      {"debug(\"two\")", "two\nthree\n"},
      {"debug(\"two\") timer(3, 0)", "two\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstHandler);
    FkissRelease();
    CompileScript(std::string(";@begin() timer(3,50) timer(2,50)\n;@alarm(3) debug(\"three\")\n;@alarm(2) ") +
                  c.firstHandler + "\n");
    RaiseEvent(EventBegin, 0);
    Out();
    CallAt(50);
    EXPECT_EQ(Out(), c.out);
  }
}

TEST_F(TimersTest, TimerActionsArmAndStop) {
  CompileScript(
      ";@begin() timer(4, 0) randomtimer(5, 0, 7) randomtimer(6, 50, 10) randomtimer(8, 20, 0)"
      " timer(9, -5) timer(10, 60000) timer(11, 50) randomtimer(12, -3, 4)\n"
      ";@alarm(9) debug(\"nine\")\n");
  CallAt(1000);
  RaiseEvent(EventBegin, 0);
  EXPECT_FALSE(Alarm(4).armed);
  EXPECT_FALSE(Alarm(5).armed);
  EXPECT_GE(Alarm(6).due, 1050);
  EXPECT_LE(Alarm(6).due, 1059);
  EXPECT_EQ(Alarm(8).due, 1020);
  EXPECT_EQ(Alarm(9).due, 995);
  EXPECT_EQ(Alarm(10).due, 61000);
  EXPECT_TRUE(Alarm(12).armed);  // -3 + 3 = 0 reached by the draw still arms
  Out();
  CallAt(1001);
  EXPECT_EQ(Out(), "nine\n");
  CallAt(1051);  // alarm 11 has no handler: it falls due and nothing runs
  EXPECT_FALSE(Alarm(11).armed);
  CallAt(60999);
  EXPECT_TRUE(Alarm(10).armed);
  CallAt(61000);
  EXPECT_FALSE(Alarm(10).armed);
}

TEST_F(TimersTest, TenThousandAlarmsFireByDueTime) {
  std::string script = ";@begin()\n";
  for (int i = 0; i < 10000; ++i)
    script += ";@ timer(" + std::to_string(i) + "," + std::to_string(10 + i % 97) + ")\n";
  CompileScript(script + "\n;@alarm(5000) debug(\"5000\")\n");
  RaiseEvent(EventBegin, 0);
  EXPECT_EQ(NextTimerDeadline(), 10u);
  Out();
  CallAt(200);
  EXPECT_EQ(Out(), "5000\n");
  EXPECT_EQ(NextTimerDeadline(), MachineNoDeadline);
  for (const AlarmRow& a : AlarmTable) EXPECT_FALSE(a.armed);
}

TEST_F(TimersTest, TheClockKeepsItsTimeAcrossAChildProgram) {
  CompileScript(";@begin() timer(1,100)\n;@alarm(1) debug(\"one\")\n");
  CallAt(50);
  RaiseEvent(EventBegin, 0);
  TickCount = 70;
  StartTickTimer();  // after a child program: only the ticks are dropped
  EXPECT_EQ(FkissClock, 50);
  EXPECT_EQ(Alarm(1).due, 150);
  Out();
  CallAt(150);
  EXPECT_EQ(Out(), "one\n");
}

TEST_F(TimersTest, NothingAdvancesWhileTheScriptIsOff) {
  CompileScript(";@begin() timer(0,5)\n;@alarm(0) debug(\"zero\")\n");
  RaiseEvent(EventBegin, 0);
  Out();
  ModeFlags &= uint16_t(~ModeFkiss);
  TickCount = 10;
  AdvanceTimers();
  EXPECT_EQ(TickCount, 10u);
  EXPECT_EQ(Out(), "");
}

TEST_F(TimersTest, TickHandlerCountsMillisecondsWhileUnmasked) {
  InterruptHandler original = GetVector(0x08);
  CompileScript(";@begin()\n");
  EXPECT_NE(GetVector(0x08), original);
  InstallTickTimer();  // a second install must not lose the saved vector
  EXPECT_TRUE(PortIn(0x02) & 1) << "installing leaves IRQ 0 masked";

  StartTickTimer();
  EXPECT_FALSE(PortIn(0x02) & 1);
  FakeAdvanceClock(25);
  MachinePoll();
  EXPECT_EQ(TickCount, 25u);
  ClearTicks();
  EXPECT_EQ(TickCount, 0u);

  // Even with the script switched off (it ran out of room), the hook goes away.
  ModeFlags &= uint16_t(~ModeFkiss);
  RemoveTickTimer();
  EXPECT_EQ(GetVector(0x08), original);
  EXPECT_TRUE(PortIn(0x02) & 1);
  FakeAdvanceClock(10);
  MachinePoll();
  EXPECT_EQ(TickCount, 0u);

  InstallTickTimer();  // nothing while the script is off
  EXPECT_EQ(GetVector(0x08), original);
}

// The idle wait sleeps until the machine was told: the first armed alarm
// less the ticks not yet served, none when no alarm is armed or the script
// is off.
TEST_F(TimersTest, AdvancingTellsTheMachineWhenTheNextAlarmIsDue) {
  CompileScript(";@begin() timer(1,300) timer(3,40)\n;@alarm(1) timer(2,500)\n;@alarm(3) timer(3,0)\n");
  AdvanceTimers();
  EXPECT_EQ(FakeWakeAfter(), MachineNoDeadline);
  RaiseEvent(EventBegin, 0);
  TickCount = 10;
  EXPECT_EQ(NextTimerDeadline(), 30u);
  CallAt(100);  // alarm 3 fires and stops itself
  EXPECT_EQ(FakeWakeAfter(), 200u);
  TickCount = 250;
  EXPECT_EQ(NextTimerDeadline(), 0u) << "due but not yet served";
  AdvanceTimers();  // alarm 1 fires and arms alarm 2 from its due time
  EXPECT_EQ(FakeWakeAfter(), 450u);
  ModeFlags &= uint16_t(~ModeFkiss);
  EXPECT_EQ(NextTimerDeadline(), MachineNoDeadline);
}

}  // namespace
