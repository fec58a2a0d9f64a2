#include "console/terminal_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "console/test_terminal.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class TerminalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.ok()); }

  PseudoTerminal terminal_;
  VirtualScreen screen_;
};

TEST_F(TerminalDeviceTest, PaintsBeforeWaitingAndDecodesWhatIsTyped) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  screen_.writeItem(" Choose. ");
  terminal_.type("1\x1b[D\x1b[3~\r");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, '1'}));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J Choose. ");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::left}));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::del}));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::enter}));
}

TEST_F(TerminalDeviceTest, ALoneEscComesAfterAShortWait) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("\x1b");
  const auto start = steady_clock::now();
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::escape}));
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, KeyDecoder::escapeWait);
  EXPECT_LT(waited, milliseconds(500));
}

TEST_F(TerminalDeviceTest, AHangUpEndsTheInput) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("7");
  terminal_.output();  // nothing is written before the first read
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, '7'}));
  terminal_.hangUp();
  EXPECT_EQ(device.readKey(screen_), std::nullopt);
  EXPECT_EQ(device.readKey(screen_), std::nullopt);
}

TEST_F(TerminalDeviceTest, AKeyEndsThePauseAndStaysToBeRead) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  std::thread user([this] {
    std::this_thread::sleep_for(milliseconds(100));
    terminal_.type("x");
  });
  const auto start = steady_clock::now();
  device.pause(screen_, std::chrono::seconds(5));
  const auto waited = steady_clock::now() - start;
  user.join();
  EXPECT_GE(waited, milliseconds(100));
  EXPECT_LT(waited, milliseconds(2000));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'x'}));
}

TEST_F(TerminalDeviceTest, APauseWithAKeyAlreadyTypedEndsAtOnce) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("ab");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'a'}));  // "b" is still queued
  const auto start = steady_clock::now();
  device.pause(screen_, std::chrono::seconds(5));
  EXPECT_LT(steady_clock::now() - start, milliseconds(500));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'b'}));
}

TEST_F(TerminalDeviceTest, PauseWaitsItsTime) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  const auto start = steady_clock::now();
  device.pause(screen_, milliseconds(150));
  EXPECT_GE(steady_clock::now() - start, milliseconds(150));
}

TEST_F(TerminalDeviceTest, AResizeRepaintsForTheNewSize) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  screen_.writeItem(std::string(80, 'r'));
  device.pause(screen_, milliseconds(0));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J" + std::string(80, 'r') + "\x1b[2H");
  terminal_.resize(20, 30);
  ::raise(SIGWINCH);
  device.pause(screen_, milliseconds(0));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J" + std::string(30, 'r') + "\x1b[2H");
}

TEST_F(TerminalDeviceTest, FinishLeavesABlankScreenClearedInTheTerminalsOwnColours) {
  {
    TerminalDevice device(terminal_.slave(), terminal_.slave());
    device.finish(screen_);
  }
  EXPECT_EQ(terminal_.output(), "\x1b[0m\x1b[H\x1b[2J");
}

TEST_F(TerminalDeviceTest, FinishLeavesOtherScreensStandingAndTheCursorOnAFreshLine) {
  {
    TerminalDevice device(terminal_.slave(), terminal_.slave());
    screen_.writeItem("left");
    device.finish(screen_);
  }
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2Jleft\x1b[0m\r\n");
}

TEST_F(TerminalDeviceTest, LeavingWithoutFinishingStillResetsTheColours) {
  { TerminalDevice device(terminal_.slave(), terminal_.slave()); }
  EXPECT_EQ(terminal_.output(), "\x1b[0m\r\n");
}

}  // namespace
}  // namespace vorlix
