// Hardware interrupts as the program's handlers receive them: the 1 ms tick
// on IRQ 0 and the bus mouse on IRQ 13, read through its 8255 latch.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/vm_devices.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "support/test_support.h"

namespace {

// Runs small interrupt handlers hooked with SetVector: a test moves the fake clock or mouse, and
// the handlers run inside MachinePoll or MachineWait. They leave what they saw in file-level
// variables, which the test then compares. A line gets through only while its mask bit is clear,
// at port 02h for IRQ 0 to 7 and 0Ah for IRQ 8 to 15. The last part attaches a made-up device and
// checks that it gets port accesses, time, resets and a line as well.
int ticks = 0;
void TickHandler(Regs&) {
  ticks++;
  PortOut(0x00, 0x20);
}

struct MouseReading {
  int dx, dy;
  uint8_t buttons;
};
std::vector<MouseReading> readings;

// Builds a signed byte from two 4-bit reads. For -44 (D4h) the low select gives 4 and the high one
// Dh. The top bit of the select holds the latch, so it must stay set until both axes are read.
int8_t LatchedCount(uint8_t lowSelect, uint8_t highSelect) {
  PortOut(0x7FDD, lowSelect);
  PortOut(0x5F, 0);
  uint8_t low = PortIn(0x7FD9) & 0x0F;
  PortOut(0x7FDD, highSelect);
  PortOut(0x5F, 0);
  uint8_t high = PortIn(0x7FD9) & 0x0F;
  return int8_t(high << 4 | low);
}

// The bus-mouse handler's port sequence, recording what each interrupt read.
void MouseHandler(Regs&) {
  // IRQ 13 comes through the slave controller, so both the slave (08h) and the master (00h) need
  // an end of interrupt.
  PortOut(0x08, 0x20);
  PortOut(0x5F, 0);
  PortOut(0x00, 0x20);
  int dx = LatchedCount(0x80, 0xA0);
  int dy = LatchedCount(0xC0, 0xE0);
  readings.push_back({dx, dy, uint8_t(PortIn(0x7FD9) & 0xF0)});
  // Dropping the top bit ends the latch, so the next interrupt can take the rest of a large
  // movement.
  PortOut(0x7FDD, 0x00);
}

class InterruptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    ticks = 0;
    readings.clear();
  }
  // What the program does to take the mouse over.
  static void StartMouse() {
    SetVector(0x15, MouseHandler);
    PortOut(0x0A, uint8_t(PortIn(0x0A) & 0xDF));
    PortOut(0xBFDB, 0);
    // With bit 7 clear, a control byte changes one bit of the 8255's port C: 0Fh sets bit 7 and
    // 08h clears bit 4, which lets the interrupt through. 93h has bit 7 set and is a mode word.
    PortOut(0x7FDF, 0x0F);
    PortOut(0x7FDF, 0x08);
    PortOut(0x7FDF, 0x93);
  }
};

TEST_F(InterruptsTest, TickArrivesOncePerMillisecondOnlyWhileUnmasked) {
  SetVector(0x08, TickHandler);
  FakeAdvanceClock(5);
  MachinePoll();
  EXPECT_EQ(ticks, 0) << "IRQ 0 is masked at start";

  PortOut(0x02, uint8_t(PortIn(0x02) & 0xFE));
  FakeAdvanceClock(7);
  MachinePoll();
  EXPECT_EQ(ticks, 7);

  DisableInterrupts();
  FakeAdvanceClock(3);
  MachinePoll();
  EnableInterrupts();
  EXPECT_EQ(ticks, 7) << "nothing is delivered while interrupts are disabled";

  FakeAdvanceClock(4);
  MachineWait();
  // 7 + 4 = 11: the 3 ms that passed while interrupts were disabled are dropped, not delivered
  // late.
  EXPECT_EQ(ticks, 11);

  PortOut(0x02, uint8_t(PortIn(0x02) | 0x01));
  FakeAdvanceClock(4);
  MachinePoll();
  EXPECT_EQ(ticks, 11);
}

TEST_F(InterruptsTest, TimerOnTheMachinesOwnVectorCountsNothing) {
  PortOut(0x02, uint8_t(PortIn(0x02) & 0xFE));
  FakeAdvanceClock(10);
  // This poll uses up the 10 ms before TickHandler is hooked, so the second poll has no time left
  // to hand out.
  MachinePoll();
  SetVector(0x08, TickHandler);
  MachinePoll();
  EXPECT_EQ(ticks, 0) << "time that passed before the hook is not handed out later";
}

TEST_F(InterruptsTest, LargeMovementsAreHandedOutAByteAtATime) {
  StartMouse();
  // Each axis is cut to -128..127 on its own and the rest follows in further interrupts within the
  // same poll: -300 comes as -128, -128, -44, while 129 comes as 127, 2, 0.
  struct Case {
    int dx, dy;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {
      {-128, 0, {{-128, 0}}},
      {127, -1, {{127, -1}}},
      {200, 0, {{127, 0}, {73, 0}}},
      {-300, 129, {{-128, 127}, {-128, 2}, {-44, 0}}},
  };
  for (const Case& c : cases) {
    readings.clear();
    FakeMouseMove(c.dx, c.dy);
    MachinePoll();
    ASSERT_EQ(readings.size(), c.expected.size()) << c.dx << "," << c.dy;
    for (size_t i = 0; i < readings.size(); i++) {
      EXPECT_EQ(readings[i].dx, c.expected[i].first) << c.dx << " step " << i;
      EXPECT_EQ(readings[i].dy, c.expected[i].second) << c.dy << " step " << i;
    }
  }
  readings.clear();
  MachinePoll();
  EXPECT_TRUE(readings.empty()) << "no interrupt without movement or a button change";
}

TEST_F(InterruptsTest, ButtonsReadZeroWhilePressedWithBits6And4Set) {
  StartMouse();
  // Bit 7 is the left button and bit 5 the right, so left alone turns F0h into 70h and both give
  // 50h.
  struct Case {
    bool left, right;
    uint8_t bits;
  } cases[] = {{true, false, 0x70}, {true, true, 0x50}, {false, true, 0xD0}, {false, false, 0xF0}};
  for (const Case& c : cases) {
    readings.clear();
    FakeMouseButtons(c.left, c.right);
    MachinePoll();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].buttons, c.bits);
  }
}

TEST_F(InterruptsTest, MouseWaitsWhileItsLineOrTheInterfaceInterruptIsOff) {
  StartMouse();
  PortOut(0x7FDF, 0x09);  // interface interrupt off
  FakeMouseMove(5, 0);
  MachinePoll();
  EXPECT_TRUE(readings.empty());

  PortOut(0x7FDF, 0x08);
  PortOut(0x0A, uint8_t(PortIn(0x0A) | 0x20));
  MachinePoll();
  EXPECT_TRUE(readings.empty());

  PortOut(0x0A, uint8_t(PortIn(0x0A) & 0xDF));
  MachinePoll();
  ASSERT_EQ(readings.size(), 1u) << "the movement was kept, not lost";
  EXPECT_EQ(readings[0].dx, 5);
}

// Starts at a value other than the expected 20h, so a handler that never ran fails the test.
uint8_t slaveInService = 0xFF;
void ReadSlaveInService(Regs&) {
  // 0Bh makes the next read of port 08h return the in-service register. It is read before and
  // after the end of interrupt, and the second value travels in the dx field of a reading.
  PortOut(0x08, 0x0B);
  slaveInService = PortIn(0x08);
  PortOut(0x08, 0x20);
  PortOut(0x08, 0x0B);
  readings.push_back({PortIn(0x08), 0, 0});
  PortOut(0x00, 0x20);
  LatchedCount(0x80, 0xA0);
  PortOut(0x7FDD, 0);
}

TEST_F(InterruptsTest, SlaveInServiceRegisterShowsTheLineUntilItsEndOfInterrupt) {
  StartMouse();
  SetVector(0x15, ReadSlaveInService);
  FakeMouseMove(1, 0);
  MachinePoll();
  EXPECT_EQ(slaveInService, 0x20);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].dx, 0);
}

}  // namespace

namespace {

// A device attached the way the sound cards attach: it owns one port and
// raises IRQ 3 (vector 0Bh) once for every 10 ms that pass.
uint8_t devicePort = 0;
// Milliseconds left over from the last delivery, below 10 once DeviceDeliver returns.
uint32_t deviceMs = 0;
int deviceInterrupts = 0;
bool DevicePortIn(uint16_t port, uint8_t& value) {
  if (port != 0x1234) return false;
  value = devicePort;
  return true;
}
bool DevicePortOut(uint16_t port, uint8_t value) {
  if (port != 0x1234) return false;
  devicePort = value;
  return true;
}
bool DeviceDeliver(uint32_t ms) {
  bool raised = false;
  for (deviceMs += ms; deviceMs >= 10; deviceMs -= 10) {
    // A masked period is still subtracted by the loop, so its interrupt is lost rather than saved
    // up.
    if (!VmLineOpen(3)) continue;
    VmRaiseLine(3);
    raised = true;
  }
  return raised;
}
void DeviceReset() {
  devicePort = 0;
  deviceMs = 0;
}
// Attached during static initialisation, before a test runs, so the device is present in the other
// tests too.
const bool deviceAttached =
    VmAttachDevice({DeviceReset, DevicePortIn, DevicePortOut, DeviceDeliver, nullptr});

void DeviceHandler(Regs&) {
  deviceInterrupts++;
  PortOut(0x00, 0x20);
}

TEST_F(InterruptsTest, AttachedDevicesGetTheirPortsTimeAndLine) {
  ASSERT_TRUE(deviceAttached);
  PortOut(0x1234, 0x5A);
  EXPECT_EQ(PortIn(0x1234), 0x5A);
  FakeReset();
  EXPECT_EQ(PortIn(0x1234), 0) << "the machine's reset reaches attached devices";

  SetVector(0x0B, DeviceHandler);
  FakeAdvanceClock(20);
  MachinePoll();
  EXPECT_EQ(deviceInterrupts, 0) << "IRQ 3 is masked at start";
  PortOut(0x02, uint8_t(PortIn(0x02) & ~0x08));
  FakeAdvanceClock(25);
  MachinePoll();
  // 25 ms hold two full periods with 5 ms left over; the 20 masked ms before add nothing.
  EXPECT_EQ(deviceInterrupts, 2);
}

}  // namespace
