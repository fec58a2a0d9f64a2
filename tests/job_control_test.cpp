// The program as a job of a job-control shell in a pseudo-terminal: started in the background,
// stopped and continued in either place, resized and signalled while its output is stuck, and
// sent keys whose bytes come far apart. Every test checks the terminal's modes exactly, against
// those it had before the program started or those a start in the foreground sets, and the
// screen as an emulated terminal shows it.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/control_sequences.h"
#include "console/test_sgr.h"
#include "tests/expected_screens.h"
#include "tests/job_shell.h"

namespace vorlix::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long anything the program should do at once may take before the test gives up on it.
constexpr milliseconds deadline{10'000};
constexpr int menuPromptRow = 13;
constexpr int menuPromptColumn = static_cast<int>(menuPrompt.size()) + 1;
constexpr std::string_view ctrlD = "\x04";  // on an empty line: leaves through the sign-off

/// The modes of a terminal that the program has set up in the foreground, the reference for
/// every other way it comes to take the terminal; and the modes that terminal had before.
struct ReferenceModes {
  termios before{};
  termios raw{};
};

std::optional<ReferenceModes> startedInFront() {
  JobShell shell;
  if (!shell.error().empty()) return std::nullopt;
  ReferenceModes modes{shell.modes(), {}};
  if (!shell.start(true) ||
      !shell.readUntil([&] { return shell.screen().rows() == menuScreen(); }, deadline)) {
    return std::nullopt;
  }
  modes.raw = shell.modes();
  return modes;
}

/// Stops reading the terminal and has the program paint again, a resize at a time, until the
/// terminal will take no more and the program is blocked in write.
::testing::AssertionResult stallOutput(JobShell& shell) {
  const Clock::time_point giveUp = Clock::now() + deadline;
  bool large = false;
  while (Clock::now() < giveUp) {
    const long call = shell.blockedIn();
    if (call == SYS_write && shell.outputFull()) return ::testing::AssertionSuccess();
    if (call != -1 && call != SYS_write) {
      // Waiting for a key: a new size has it paint everything again.
      large = !large;
      shell.resize(large ? 30 : 25, large ? 100 : 80);
    }
    std::this_thread::sleep_for(milliseconds(1));  // the interval of a condition wait
  }
  return ::testing::AssertionFailure()
         << "the program never blocked writing (is /proc/<pid>/syscall readable?)";
}

// A hang-up (the terminal window closed) while SIGHUP is ignored, under `nohup` or a parent that
// ignores it, is the end of the input: status 0 and not a word, although the terminal can take
// neither the last paint nor the colour reset any more. A stopped job is sent SIGCONT with the
// SIGHUP, and a program that leads its own session (`xterm -e`) hears SIGHUP and SIGCONT from the
// kernel: continued, it finds the terminal gone.
struct HangUp {
  std::string name;
  SessionLeader leader;
  enum class Before { running, stoppedByCtrlZ, waitingInTheBackground } before;
};

void PrintTo(const HangUp& hangUp, std::ostream* out) { *out << hangUp.name; }

class HangUpTest : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUpTest, WithSighupIgnoredEndsWithStatus0AndNoMessage) {
  using Before = HangUp::Before;
  const Before before = GetParam().before;
  JobShell shell(GetParam().leader);
  ASSERT_EQ(shell.error(), "");
  const JobOptions nohup{.ignored = {SIGHUP}, .errorsToPipe = true};
  ASSERT_TRUE(shell.start(before != Before::waitingInTheBackground, nohup));
  if (before == Before::waitingInTheBackground) {
    const std::optional<JobChange> stop = shell.waitForChange(deadline);
    ASSERT_EQ(stop, (JobChange{JobChange::Kind::stopped, SIGTTOU}));
  } else {
    ASSERT_TRUE(shell.readUntil([&] { return shell.screen().rows() == menuScreen(); }, deadline));
  }
  if (before == Before::stoppedByCtrlZ) {
    shell.type("\x1a");
    const std::optional<JobChange> stop = shell.waitForChange(deadline);
    ASSERT_EQ(stop, (JobChange{JobChange::Kind::stopped, SIGTSTP}));
  }
  ASSERT_TRUE(shell.hangUp());
  EXPECT_EQ(shell.waitForChange(deadline), (JobChange{JobChange::Kind::exited, 0}));
  EXPECT_EQ(shell.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HangUpTest,
    ::testing::Values(
        HangUp{"OfAJob", SessionLeader::shell, HangUp::Before::running},
        HangUp{"OfAJobStoppedByCtrlZ", SessionLeader::shell, HangUp::Before::stoppedByCtrlZ},
        HangUp{"OfAJobWaitingInTheBackground", SessionLeader::shell,
               HangUp::Before::waitingInTheBackground},
        HangUp{"OfTheSessionLeader", SessionLeader::program, HangUp::Before::running}),
    [](const auto& test) { return test.param.name; });

/// The colours a terminal is left with once it has been sent `bytes`: every SGR sequence in them
/// applied in turn. A sequence cut short by the next ESC is no sequence, as on a VT terminal.
SgrPen penAfter(std::string_view bytes) {
  SgrPen pen;
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    const std::optional<ControlSequence> sequence = controlSequenceAt(bytes, at);
    if (!sequence || sequence->final != 'm' || !sequence->intermediates.empty()) continue;
    if (const std::optional<std::vector<int>> codes = numbersOf(sequence->parameters)) {
      applySgr(*codes, pen);
    }
  }
  return pen;
}

/// What the shell writes once the program has stopped or ended: its prompt on a fresh line.
constexpr std::string_view shellPrompt = "\r\n$ ";

class JobControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(shell_.error(), "");
    before_ = shell_.modes();
    static const std::optional<ReferenceModes> reference = startedInFront();
    ASSERT_TRUE(reference.has_value()) << "the program did not start in the foreground";
    ASSERT_TRUE(sameModes(before_, reference->before)) << "a new terminal in other modes";
    raw_ = reference->raw;
  }

  void TearDown() override {
    if (HasFailure()) {
      ADD_FAILURE() << "the screen:\n"
                    << describe(shell_.screen().rows()) << "\nerrors: "
                    << (shell_.screen().errors.empty() ? "none" : shell_.screen().errors.front());
    }
  }

  /// Reads the terminal until it shows `rows`, in the program's own modes, with the cursor at
  /// `row` and `column` (from 1) when they are given.
  ::testing::AssertionResult shows(const Rows& rows, int row = 0, int column = 0) {
    const bool done = shell_.readUntil(
        [&] {
          const Emulator& screen = shell_.screen();
          return screen.rows() == rows && (row == 0 || screen.row() == row) &&
                 (column == 0 || screen.column() == column) && sameModes(shell_.modes(), raw_);
        },
        deadline);
    if (!done) {
      const ::testing::AssertionResult modes = sameModes(shell_.modes(), raw_);
      return ::testing::AssertionFailure()
             << "the terminal does not show, in raw mode:\n"
             << describe(rows) << "\nmodes: " << (modes ? "raw" : modes.message());
    }
    if (!shell_.screen().errors.empty()) {
      return ::testing::AssertionFailure() << "the terminal saw " << shell_.screen().errors.front();
    }
    return ::testing::AssertionSuccess();
  }

  void startInFront() {
    ASSERT_TRUE(shell_.start(true));
    ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  }

  /// Expects the program to stop by `signal` and the terminal to be in its modes from before.
  void expectStoppedBy(int signal) {
    const std::optional<JobChange> change = shell_.waitForChange(deadline);
    ASSERT_TRUE(change.has_value()) << "the program did not stop";
    ASSERT_EQ(*change, (JobChange{JobChange::Kind::stopped, signal})) << describe(*change);
    EXPECT_TRUE(sameModes(shell_.modes(), before_)) << "stopped with the terminal changed";
  }

  /// Ends the run with Ctrl-D at an empty prompt, a key cutting the sign-off's pause short, and
  /// expects status 0 and the modes put back.
  void expectCleanEnd() {
    shell_.type(ctrlD);
    ASSERT_TRUE(shows(signOffScreen()));
    shell_.type("x");  // ends the sign-off's pause
    const std::optional<JobChange> change = shell_.waitForChange(deadline);
    ASSERT_TRUE(change.has_value()) << "the program did not end";
    EXPECT_EQ(*change, (JobChange{JobChange::Kind::exited, 0})) << describe(*change);
    EXPECT_TRUE(sameModes(shell_.modes(), before_)) << "the modes were not put back";
  }

  ::testing::AssertionResult stallOutput() { return vorlix::e2e::stallOutput(shell_); }

  JobShell shell_;
  termios before_{};
  termios raw_{};
};

TEST_F(JobControlTest, StartedInTheBackgroundWaitsStoppedUntilFg) {
  ASSERT_TRUE(shell_.start(false));
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTTOU));
  // bg: continued, still in the background, it stops again at once, having changed nothing.
  ASSERT_TRUE(shell_.continueInBackground());
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTTOU));
  shell_.readWaiting();
  EXPECT_EQ(shell_.output(), "") << "written from the background";

  ASSERT_TRUE(shell_.foreground());
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  shell_.type("3\r");
  ASSERT_TRUE(shows(withPrompt(aboutBox(), enterPrompt)));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

// A parent that ignores SIGTTOU leaves it ignored, and the terminal would then let a background
// job change it unstopped, painting over the job in front: the program waits stopped all the
// same, and the shell sees the stop it sees from any background job that wants the terminal.
TEST_F(JobControlTest, StartedInTheBackgroundWithSigttouIgnoredStillWaitsStoppedUntilFg) {
  ASSERT_TRUE(shell_.start(false, {.ignored = {SIGTTOU}}));
  const std::optional<JobChange> change = shell_.waitForChange(deadline);
  shell_.readWaiting();
  EXPECT_EQ(shell_.output(), "") << "written from the background";
  EXPECT_TRUE(sameModes(shell_.modes(), before_)) << "the modes changed from the background";
  ASSERT_EQ(change, (JobChange{JobChange::Kind::stopped, SIGTTOU}))
      << (change ? describe(*change) : "the program did not stop");
  ASSERT_TRUE(shell_.continueInBackground());
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTTOU));
  shell_.readWaiting();
  EXPECT_EQ(shell_.output(), "") << "written from the background";

  ASSERT_TRUE(shell_.foreground());
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  // Sent to the background by Ctrl-Z and bg, it waits stopped again.
  shell_.type("\x1a");
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTSTP));
  shell_.readWaiting();
  const std::size_t written = shell_.output().size();
  ASSERT_TRUE(shell_.continueInBackground());
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTTOU));
  shell_.readWaiting();
  EXPECT_EQ(shell_.output().size(), written) << "written from the background";
  ASSERT_TRUE(shell_.foreground());
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

TEST_F(JobControlTest, CtrlZThenBgThenFg) {
  ASSERT_NO_FATAL_FAILURE(startInFront());
  shell_.type("\x1a");
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTSTP));
  ASSERT_TRUE(
      shell_.readUntil([&] { return shell_.output().ends_with(sequences::leaveScreen); }, deadline))
      << "the colours were not reset at the stop";
  const std::size_t written = shell_.output().size();

  ASSERT_TRUE(shell_.continueInBackground());
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTTOU));
  shell_.readWaiting();
  EXPECT_EQ(shell_.output().size(), written) << "written from the background";

  ASSERT_TRUE(shell_.foreground());
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  // Raw mode again: Home reaches the line editor.
  shell_.type("4\x1b[1~3");
  ASSERT_TRUE(shows(menuScreen("3"), menuPromptRow, menuPromptColumn + 1));
  shell_.type("\r");
  ASSERT_TRUE(shows(withPrompt(aboutBox(), enterPrompt)));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

TEST_F(JobControlTest, AStopWhileTheOutputIsStuckStopsAtOnceAndFgRepaints) {
  ASSERT_NO_FATAL_FAILURE(startInFront());
  ASSERT_TRUE(stallOutput());
  ASSERT_EQ(::kill(shell_.pid(), SIGTSTP), 0);
  ASSERT_NO_FATAL_FAILURE(expectStoppedBy(SIGTSTP));
  // The shell's prompt comes up in its own colours.
  shell_.shellWrites(shellPrompt);
  ASSERT_TRUE(shell_.readUntil([&] { return shell_.output().ends_with(shellPrompt); }, deadline));
  EXPECT_EQ(penAfter(shell_.output()), SgrPen{}) << "the colours were left set at the stop";

  ASSERT_TRUE(shell_.foreground());
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  shell_.type("3\r");
  ASSERT_TRUE(shows(withPrompt(aboutBox(), enterPrompt)));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

TEST_F(JobControlTest, AResizeWhileTheOutputIsStuckIsPaintedOnceItMoves) {
  ASSERT_NO_FATAL_FAILURE(startInFront());
  ASSERT_TRUE(stallOutput());
  // 30x10: the top left of the menu, rows 1 to 10 cut at column 30.
  shell_.resize(10, 30);
  Rows visible = menuScreen();
  visible.resize(10);
  for (std::string& row : visible)
    row = trimmed(row.substr(0, std::min<std::size_t>(row.size(), 30)));
  ASSERT_TRUE(shows(visible, 10, 10));

  shell_.resize(25, 80);
  ASSERT_TRUE(shows(menuScreen(), menuPromptRow, menuPromptColumn));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

class FatalSignalTest : public JobControlTest, public ::testing::WithParamInterface<int> {};

TEST_P(FatalSignalTest, WhileTheOutputIsStuckEndsAtOnceWithTheTerminalPutBack) {
  const int signal = GetParam();
  ASSERT_NO_FATAL_FAILURE(startInFront());
  ASSERT_TRUE(stallOutput());
  ASSERT_EQ(::kill(shell_.pid(), signal), 0);
  const std::optional<JobChange> change = shell_.waitForChange(deadline);
  ASSERT_TRUE(change.has_value()) << "the program did not end";
  EXPECT_EQ(*change, (JobChange{JobChange::Kind::signalled, signal})) << describe(*change);
  EXPECT_TRUE(sameModes(shell_.modes(), before_)) << "the modes were not put back";
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const auto& test) { return std::string(::sigabbrev_np(test.param)); });

// Input translations left on before the start (`stty igncr`, say) would drop Enter's CR or turn
// it into another byte; raw mode turns every one of them off, whatever it starts from, and puts
// them back as they were.
struct StartingModes {
  std::string name;
  tcflag_t set;    // input flags turned on before the start
  tcflag_t clear;  // and off
};

void PrintTo(const StartingModes& modes, std::ostream* out) { *out << modes.name; }

class StartingModesTest : public JobControlTest,
                          public ::testing::WithParamInterface<StartingModes> {};

TEST_P(StartingModesTest, EnterStillQuitsAndTheModesComeBackAsTheyWere) {
  termios odd = before_;
  odd.c_iflag |= GetParam().set;
  odd.c_iflag &= ~GetParam().clear;
  ASSERT_TRUE(shell_.setModes(odd));
  before_ = shell_.modes();
  ASSERT_TRUE(sameModes(before_, odd));
  // The same raw modes as from the usual start: shows() checks them.
  ASSERT_NO_FATAL_FAILURE(startInFront());
  shell_.type("6\r");
  ASSERT_TRUE(shows(signOffScreen()));
  shell_.type("x");  // ends the sign-off's pause
  const std::optional<JobChange> change = shell_.waitForChange(deadline);
  ASSERT_TRUE(change.has_value()) << "the program did not end";
  EXPECT_EQ(*change, (JobChange{JobChange::Kind::exited, 0})) << describe(*change);
  EXPECT_TRUE(sameModes(shell_.modes(), before_)) << "the modes were not put back";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StartingModesTest,
    ::testing::Values(StartingModes{"Igncr", IGNCR, 0}, StartingModes{"Inlcr", INLCR, 0},
                      StartingModes{"NoIcrnl", 0, ICRNL},
                      StartingModes{"IgncrInlcrNoIcrnl", IGNCR | INLCR, ICRNL}),
    [](const auto& test) { return test.param.name; });

// Killed while the terminal takes no more output, the program has no room to send the reset of
// its colours in, and the shell's prompt would come up in red; the reset must get through all
// the same, every time. Each run has a terminal of its own; the fatal signals take turns.
TEST(FatalSignalWhileTheOutputIsStuckTest, LeavesTheTerminalInItsOwnColoursEveryTime) {
  constexpr int runs = 30;
  constexpr std::array signals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  for (int run = 1; run <= runs; ++run) {
    const int signal = signals[static_cast<std::size_t>(run) % signals.size()];
    SCOPED_TRACE(std::string("run ") + std::to_string(run) + " of " + std::to_string(runs) + ", " +
                 ::sigabbrev_np(signal));
    JobShell shell;
    ASSERT_EQ(shell.error(), "");
    ASSERT_TRUE(shell.start(true));
    ASSERT_TRUE(shell.readUntil([&] { return shell.screen().rows() == menuScreen(); }, deadline));
    ASSERT_TRUE(stallOutput(shell));
    ASSERT_EQ(::kill(shell.pid(), signal), 0);
    const std::optional<JobChange> change = shell.waitForChange(deadline);
    ASSERT_EQ(change, (JobChange{JobChange::Kind::signalled, signal}))
        << (change ? describe(*change) : "the program did not end");
    shell.shellWrites(shellPrompt);
    ASSERT_TRUE(shell.readUntil([&] { return shell.output().ends_with(shellPrompt); }, deadline));
    ASSERT_EQ(penAfter(shell.output()), SgrPen{}) << "the colours were left set";
  }
}

// A key's bytes split by a slow link once the sequence has begun, past its introducer, are still
// one key. (Split right after ESC [, they would be Alt-[ and the keys typed after it.)
TEST_F(JobControlTest, AKeySplitOverASlowLinkIsStillOneKey) {
  ASSERT_NO_FATAL_FAILURE(startInFront());
  shell_.type("35\x1b[D\x1b[3");
  std::this_thread::sleep_for(milliseconds(200));  // the slow link, not a synchronisation
  shell_.type("~");
  ASSERT_TRUE(shows(menuScreen("3"), menuPromptRow, menuPromptColumn + 1));
  shell_.type("\r");
  ASSERT_TRUE(shows(withPrompt(aboutBox(), enterPrompt)));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

TEST_F(JobControlTest, TheLinuxConsolesFunctionKeysTypeNothing) {
  ASSERT_NO_FATAL_FAILURE(startInFront());
  shell_.type("3\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E");
  shell_.type("\r");
  ASSERT_TRUE(shows(withPrompt(aboutBox(), enterPrompt)));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
}

}  // namespace
}  // namespace vorlix::e2e
