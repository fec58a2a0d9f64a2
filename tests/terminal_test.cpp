// The program in a real terminal: an 80x25 tmux pane, typed at with send-keys and read back
// with capture-pane. Every test has a tmux server of its own, so they can run side by side.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/expected_screens.h"
#include "tests/process.h"
#include "tests/temp_dir.h"
#include "tests/tmux.h"

namespace vorlix::e2e {
namespace {

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int red = 31;
constexpr int lightGrey = 37;
constexpr int black = 40;
constexpr int defaultForeground = 39;
constexpr int defaultBackground = 49;
constexpr int menuPromptRow = 13;
constexpr int recordPromptRow = 13;
constexpr int screenColumns = 80;

// The shell around the program: it runs `$3`, notes the terminal modes before and after, the
// program's pid (the inner shell becomes the program) and its exit status, then runs `$2` and
// idles so that the pane stays to be read. Ctrl-C and Ctrl-\ go to the whole foreground group, so
// this shell traps them to live on and report.
constexpr char wrapperScript[] =
    "eval \"$3\"; trap : INT QUIT; ulimit -c 0; stty -g >before; "
    "sh -c 'echo $$ >pid; exec \"$0\"' \"$1\"; rc=$?; "
    "stty -g >after; echo $rc >status; eval \"$2\"; exec sleep 600";

/// What a screen turned into after a line was entered at the menu.
enum class Outcome { about, help, disclaimer, menu, refused };

Rows screenFor(Outcome outcome, const std::string& typed) {
  switch (outcome) {
    case Outcome::about:
      return withPrompt(aboutBox(), enterPrompt);
    case Outcome::help:
      return withPrompt(helpBox(), enterPrompt);
    case Outcome::disclaimer:
      return withPrompt(disclaimerBox(), enterPrompt);
    case Outcome::menu:
      return menuScreen();
    case Outcome::refused:
      break;
  }
  Rows rows = menuScreen(typed);
  rows.insert(rows.end(), {"", "Redo from start", promptRow(menuPrompt)});
  return rows;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmuxInstalled()) << "tmux is not installed (tools/run-tests installs it)";
  }

  /// Starts the program in a fresh pane and waits for its menu. `afterwards` is shell code run
  /// once the exit status has been noted, `beforehand` shell code run before the program.
  void startProgram(const std::string& afterwards = "", const std::string& beforehand = "") {
    tmux_.emplace(std::vector<std::string>{"/bin/sh", "-c", wrapperScript, "sh", programPath(),
                                           afterwards, beforehand},
                  dir_.path().string());
    ASSERT_TRUE(tmux_->waitForRows(menuScreen()));
  }

  /// Waits for a file the shell writes, and returns its contents.
  std::optional<std::string> waitForFile(const std::string& name,
                                         milliseconds timeout = defaultWait) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (dir_.has(name)) {
        std::string contents = dir_.read(name);
        if (!contents.empty() && contents.back() == '\n') return contents;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return std::nullopt;
  }

  /// The program's exit status as the shell saw it, once it has ended; -1 if it did not.
  int waitForStatus(milliseconds timeout = defaultWait) {
    const std::optional<std::string> status = waitForFile("status", timeout);
    return status ? std::stoi(*status) : -1;
  }

  /// Checks that the terminal modes after the run are the ones from before it.
  void expectModesRestored() {
    const std::optional<std::string> before = waitForFile("before");
    const std::optional<std::string> after = waitForFile("after");
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, *before) << "stty -g differs after the run";
  }

  /// Whether rows `first` to `last` (from 1) have every visible character in `foreground`, not
  /// bold, and every captured cell on a black background; tells the first cell that does not.
  ::testing::AssertionResult coloured(int first, int last, int foreground) {
    const std::vector<StyledRow> rows = tmux_->captureStyled();
    for (int row = first; row <= last && row <= static_cast<int>(rows.size()); ++row) {
      const StyledRow& cells = rows[row - 1];
      for (std::size_t column = 0; column < cells.size(); ++column) {
        const StyledCell& cell = cells[column];
        const bool visible = cell.character != ' ';
        if (cell.background == black &&
            (!visible || (cell.foreground == foreground && !cell.bold))) {
          continue;
        }
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column + 1 << " ('" << cell.character
               << "') has foreground " << cell.foreground << (cell.bold ? " bold" : "")
               << " on background " << cell.background << "; expected " << foreground << " on "
               << black;
      }
    }
    return ::testing::AssertionSuccess();
  }

  void expectCursorAt(int row, int column) {
    const Pane pane = tmux_->capture();
    EXPECT_EQ(pane.cursorRow, row);
    EXPECT_EQ(pane.cursorColumn, column);
  }

  TempDir dir_;
  std::optional<Tmux> tmux_;  // declared after dir_, so the server goes first
};

TEST_F(TerminalTest, MenuIsRedWithALightGreyPrompt) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  EXPECT_TRUE(coloured(1, 12, red));
  EXPECT_TRUE(coloured(menuPromptRow, menuPromptRow, lightGrey));
  expectCursorAt(menuPromptRow, static_cast<int>(menuPrompt.size()) + 1);
}

struct RefusedLine {
  std::string name;
  std::string typed;
  Rows reasons;
};

void PrintTo(const RefusedLine& test, std::ostream* out) { *out << test.name; }

class RefusedLineTest : public TerminalTest, public ::testing::WithParamInterface<RefusedLine> {};

TEST_P(RefusedLineTest, IsAnsweredBelowItAndAskedAgain) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->type(GetParam().typed);
  tmux_->sendKeys({"Enter"});
  Rows expected = menuScreen(GetParam().typed);
  expected.push_back("");
  expected.insert(expected.end(), GetParam().reasons.begin(), GetParam().reasons.end());
  expected.push_back(promptRow(menuPrompt));
  ASSERT_TRUE(tmux_->waitForRows(expected));
  EXPECT_TRUE(coloured(1, 12, red));
  EXPECT_TRUE(coloured(menuPromptRow, static_cast<int>(expected.size()), lightGrey));
  expectCursorAt(static_cast<int>(expected.size()), static_cast<int>(menuPrompt.size()) + 1);

  // The prompt asked again takes a choice as the first one would have.
  tmux_->sendKeys({"4", "Enter"});
  EXPECT_TRUE(tmux_->waitForRows(screenFor(Outcome::help, "")));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLineTest,
    ::testing::Values(RefusedLine{"Word", "abc", {"Redo from start"}},
                      RefusedLine{"TwoNumbers", "1,2", {"Redo from start"}},
                      RefusedLine{"Overflow", "1e39", {"Overflow", "Redo from start"}}),
    [](const auto& test) { return test.param.name; });

// Keys by their tmux names; a plain argument such as "12" types its characters.
struct LineEdit {
  std::string name;
  std::vector<std::string> keys;
  std::string shown;   // the line as it stands after the keys
  std::size_t cursor;  // where the cursor stands in it, from 0
  Outcome outcome;     // what Enter then does with it
};

void PrintTo(const LineEdit& test, std::ostream* out) { *out << test.name; }

class LineEditorTest : public TerminalTest, public ::testing::WithParamInterface<LineEdit> {};

TEST_P(LineEditorTest, EditsTheLineInPlace) {
  const LineEdit& edit = GetParam();
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys(edit.keys);
  const std::string row = promptRow(menuPrompt, edit.shown);
  const int column = static_cast<int>(menuPrompt.size() + edit.cursor) + 1;
  ASSERT_TRUE(tmux_->waitFor(
      "the prompt row to read \"" + row + "\", cursor in column " + std::to_string(column),
      [&](const Pane& pane) {
        return pane.rows.size() >= menuPromptRow && pane.rows[menuPromptRow - 1] == row &&
               pane.cursorRow == menuPromptRow && pane.cursorColumn == column;
      }));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(screenFor(edit.outcome, edit.shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    ::testing::Values(
        LineEdit{"TypingOverwritesByDefault", {"4", "Home", "3"}, "3", 1, Outcome::about},
        LineEdit{"InsertPushesTheRestAlong", {"12", "Home", "IC", "3"}, "312", 1, Outcome::menu},
        LineEdit{
            "InsertedBlankBeforeANumber", {"3", "Home", "IC", "Space"}, " 3", 1, Outcome::about},
        LineEdit{"CursorKeyEndsInsert",
                 {"39", "Home", "IC", "Space", "Right", "Space"},
                 " 3 ",
                 3,
                 Outcome::about},
        LineEdit{"Backspace", {"5x", "BSpace"}, "5", 1, Outcome::disclaimer},
        LineEdit{"CtrlHIsBackspace", {"4x", "C-h"}, "4", 1, Outcome::help},
        LineEdit{"DelRemovesUnderTheCursor", {"35", "Left", "DC"}, "3", 1, Outcome::about},
        LineEdit{"LeftAndRight", {"34", "Left", "Left", "Right", "BSpace"}, "4", 0, Outcome::help},
        LineEdit{"HomeAndEnd", {"45", "Home", "End", "BSpace"}, "4", 1, Outcome::help},
        LineEdit{"CtrlDOnALineIsIgnored", {"3", "C-d"}, "3", 1, Outcome::about},
        // Alt with a key: ESC and the key's bytes together.
        LineEdit{"AltWithAKeyTypesNothing",
                 {"3", "M-1", "M-x", "M-Enter", "M-BSpace", "M-C-d", "M-Left"},
                 "3",
                 1,
                 Outcome::about},
        // With flow control left on, Ctrl-S would stop all output until Ctrl-Q.
        LineEdit{"CtrlSDoesNotStopTheOutput", {"C-s", "3"}, "3", 1, Outcome::about},
        LineEdit{"KeysTheEditorDoesNotUseChangeNothing",
                 {"3", "F1", "F5", "F12", "PPage", "NPage", "Up", "Down", "Tab", "C-a"},
                 "3",
                 1,
                 Outcome::about},
        LineEdit{"EditedIntoAWord", {"3", "Home", "IC", "x"}, "x3", 1, Outcome::refused}),
    [](const auto& test) { return test.param.name; });

// Esc alone, the wait for a sequence run out, erases the line; a key pressed after it is a key
// of its own.
TEST_F(TerminalTest, EscAloneErasesTheLine) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  const auto promptShows = [&](const std::string& typed) {
    return tmux_->waitFor(
        "the prompt row to read \"" + promptRow(menuPrompt, typed) + "\"", [&](const Pane& pane) {
          return pane.rows.size() >= menuPromptRow &&
                 pane.rows[menuPromptRow - 1] == promptRow(menuPrompt, typed) &&
                 pane.cursorColumn == static_cast<int>(menuPrompt.size() + typed.size()) + 1;
        });
  };
  tmux_->type("777");
  ASSERT_TRUE(promptShows("777"));
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(promptShows(""));
  tmux_->type("5");
  ASSERT_TRUE(promptShows("5"));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(screenFor(Outcome::disclaimer, "")));
}

/// tmux's arguments for sending `bytes` as they stand, whatever they are: -H and each in hex.
std::vector<std::string> asHexKeys(std::string_view bytes) {
  std::vector<std::string> keys = {"-H"};
  for (const char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    keys.emplace_back(hex);
  }
  return keys;
}

// One input holding bytes a terminal ignores (control bytes, a tab, NUL, bytes from 0x80 up),
// keys it edits with (DEL, Ctrl-H, cursor sequences) and sequences it drops, given piped as
// lines and typed line by line with Enter: both ways show the same screens.
TEST_F(TerminalTest, ControlBytesGiveTheSameScreensPipedAndTyped) {
  Rows refused = menuBox();
  refused.insert(refused.end(),
                 {promptRow(menuPrompt, "ab"), "", "Redo from start", promptRow(menuPrompt, "3")});
  const Rows about = withPrompt(aboutBox(), enterPrompt);
  const struct {
    std::string bytes;
    Rows beforeEnter;  // the screen once the line is typed
  } lines[] = {
      {std::string("\x01"
                   "5\t\x80\xff\x00",
                   6),
       menuScreen("5")},
      {"9\x7f\x1b[15~\xc3\xa9", withPrompt(disclaimerBox(), enterPrompt)},
      {"a\x02"
       "b\x1b[A\x1f",
       menuScreen("ab")},
      {"\x1b[Cx3\x1bOH\x1b[3~\x1b[F5\x08", refused},
  };

  std::string input;
  for (const auto& line : lines) input += line.bytes + "\n";
  const RunResult piped = runPiped(input);
  ASSERT_FALSE(piped.status.timedOut);
  EXPECT_EQ(piped.status.shellStatus(), 0);
  EXPECT_EQ(piped.out, transcript({menuScreen("5"), withPrompt(disclaimerBox(), enterPrompt),
                                   refused, about}));

  ASSERT_NO_FATAL_FAILURE(startProgram());
  for (const auto& line : lines) {
    tmux_->sendKeys(asHexKeys(line.bytes));
    ASSERT_TRUE(tmux_->waitForRows(line.beforeEnter));
    tmux_->sendKeys({"Enter"});
  }
  EXPECT_TRUE(tmux_->waitForRows(about));
}

// What a terminal sends that is no key the line editor uses: its replies to queries (OSC, DCS,
// APC, PM and SOS strings, ended by ST or BEL, 8-bit and UTF-8-encoded ones among them), Alt
// with a key, and mouse reports, one with 0 for a column past 223, with its row byte after the
// 0, and one in mode 1005 at column 96, whose column is two bytes. Typed or piped, none of it
// types anything.
TEST_F(TerminalTest, RepliesAltKeysAndMouseReportsTypeNothingPipedOrTyped) {
  const std::string line =
      "\x1b\x7f"                          // Alt-Backspace
      "\x1b]11;rgb:0000/0000/0000\x1b\\"  // OSC, ended by ST
      "\x1b"
      "1"            // Alt-1
      "\x1b[M`\x00"  // the wheel, past column 223, at row 20
      "4"
      "\x1bP1$r0;31m\x1b\\"             // DCS
      "\x1b_Gi=1;OK\x1b\\"              // APC
      "\x1b^note\x1b\\"                 // PM
      "\x1b]10;rgb:ffff/ffff/ffff\x07"  // OSC, ended by BEL
      "\x1bXsos [D~1\x1b\\"             // SOS
      "\x9d"
      "0;title [D~1\x9c"  // OSC and ST, 8-bit
      "\xc2\x9d"
      "0;title [D~1\xc2\x9c"  // OSC and ST, UTF-8-encoded
      "\x1b[M \xc2\x80!"      // mode 1005: a click at column 96, row 1
      "3"s;
  const Rows about = withPrompt(aboutBox(), enterPrompt);
  const RunResult piped = runPiped(line + "\n");
  ASSERT_FALSE(piped.status.timedOut);
  EXPECT_EQ(piped.status.shellStatus(), 0);
  EXPECT_EQ(piped.out, transcript({menuScreen("3"), about}));

  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys(asHexKeys(line));
  ASSERT_TRUE(tmux_->waitForRows(menuScreen("3")));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(about));
}

// Alt with a byte that begins a sequence or a string sends ESC and that byte, as the sequence
// would begin; a person's next key comes a moment later. The Alt key types nothing, and every
// key after it is read.
TEST_F(TerminalTest, KeysTypedAfterAltWithTheStartOfASequenceAreRead) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  std::string digits;
  for (const std::string alt : {"M-[", "M-O", "M-]", "M-P", "M-X", "M-^", "M-_"}) {
    digits += static_cast<char>('1' + digits.size());
    tmux_->type(digits.substr(digits.size() - 1));
    std::this_thread::sleep_for(milliseconds(100));  // a person's pace, not a synchronisation
    tmux_->sendKeys({alt});
    std::this_thread::sleep_for(milliseconds(100));
  }
  tmux_->type("8");
  ASSERT_TRUE(tmux_->waitForRows(menuScreen(digits + "8")));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(menuScreen()));
}

// A terminal left in application keypad mode (here by the shell before the program) sends the
// number pad's keys as SS3 sequences, which type the keys they are.
TEST_F(TerminalTest, TheNumberPadInApplicationKeypadModeTypesItsKeys) {
  ASSERT_NO_FATAL_FAILURE(startProgram("", "printf '\\033[?1h\\033='"));
  tmux_->sendKeys({"KP3", "KP.", "KP0"});
  ASSERT_TRUE(tmux_->waitForRows(menuScreen("3.0")));
  tmux_->sendKeys({"KPEnter"});
  const Rows about = withPrompt(aboutBox(), enterPrompt);
  ASSERT_TRUE(tmux_->waitForRows(about));
  tmux_->sendKeys({"KP*", "KP/", "KP+", "KP-", "KP1", "KP2", "KP4", "KP5"});
  ASSERT_TRUE(tmux_->waitForRows(withPrompt(aboutBox(), enterPrompt, "*/+-1245")));
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForRows(about));
  tmux_->sendKeys({"KP6", "KP7", "KP8", "KP9"});
  ASSERT_TRUE(tmux_->waitForRows(withPrompt(aboutBox(), enterPrompt, "6789")));
  tmux_->sendKeys({"KPEnter"});
  EXPECT_TRUE(tmux_->waitForRows(menuScreen()));
}

TEST_F(TerminalTest, TypedLineStopsAt255Characters) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  // The "6" is the 255th character and still taken; the "7" after it is not.
  tmux_->type(std::string(254, ' ') + "67");
  const std::size_t end = menuPrompt.size() + 255;  // the cell after the line, from 0
  const int row = menuPromptRow + static_cast<int>(end / screenColumns);
  const int column = static_cast<int>(end % screenColumns) + 1;
  ASSERT_TRUE(
      tmux_->waitFor("the 255th character at row " + std::to_string(row), [&](const Pane& pane) {
        return pane.rows.size() >= static_cast<std::size_t>(row) &&
               pane.rows[row - 1] == std::string(column - 2, ' ') + "6" && pane.cursorRow == row &&
               pane.cursorColumn == column;
      }));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(signOffScreen()));
}

TEST_F(TerminalTest, RecordScreenThenBackToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys({"2", "Enter"});
  ASSERT_TRUE(tmux_->waitFor("a record screen", [](const Pane& pane) {
    return pane.rows.size() >= recordPromptRow &&
           pane.rows[recordPromptRow - 1] == promptRow(enterPrompt);
  }));
  EXPECT_TRUE(isRecordScreen(tmux_->capture().rows));
  EXPECT_TRUE(coloured(1, 12, red));
  EXPECT_TRUE(coloured(recordPromptRow, recordPromptRow, lightGrey));
  expectCursorAt(recordPromptRow, static_cast<int>(enterPrompt.size()) + 1);

  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(menuScreen()));
  EXPECT_TRUE(coloured(1, 12, red));
}

struct InformationScreen {
  std::string name;
  std::string choice;
  Rows box;
};

void PrintTo(const InformationScreen& test, std::ostream* out) { *out << test.name; }

class InformationScreenTest : public TerminalTest,
                              public ::testing::WithParamInterface<InformationScreen> {};

TEST_P(InformationScreenTest, ShowsItsBoxRefusesAWordAndGoesBack) {
  const InformationScreen& screen = GetParam();
  const int promptRowNumber = static_cast<int>(screen.box.size()) + 1;
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys({screen.choice, "Enter"});
  ASSERT_TRUE(tmux_->waitForRows(withPrompt(screen.box, enterPrompt)));
  EXPECT_TRUE(coloured(1, promptRowNumber - 1, red));
  EXPECT_TRUE(coloured(promptRowNumber, promptRowNumber, lightGrey));
  expectCursorAt(promptRowNumber, static_cast<int>(enterPrompt.size()) + 1);

  // The box stays; on Help the answer scrolls it up by a row.
  tmux_->type("no");
  tmux_->sendKeys({"Enter"});
  Rows refused = withPrompt(screen.box, enterPrompt, "no");
  refused.insert(refused.end(), {"", "Redo from start", promptRow(enterPrompt)});
  ASSERT_TRUE(tmux_->waitForRows(scrolledToFit(refused)));

  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(menuScreen()));
}

INSTANTIATE_TEST_SUITE_P(Screens, InformationScreenTest,
                         ::testing::Values(InformationScreen{"About", "3", aboutBox()},
                                           InformationScreen{"Help", "4", helpBox()},
                                           InformationScreen{"Disclaimer", "5", disclaimerBox()}),
                         [](const auto& test) { return test.param.name; });

TEST_F(TerminalTest, SignOffPausesThenLeavesACleanScreen) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys({"6", "Enter"});
  ASSERT_TRUE(tmux_->waitForRows(signOffScreen()));
  const Clock::time_point shown = Clock::now();
  EXPECT_TRUE(coloured(signOffRow, signOffRow, lightGrey));

  EXPECT_EQ(waitForStatus(), 0);
  EXPECT_GE(Clock::now() - shown, milliseconds(1500)) << "the pause was cut short";
  EXPECT_TRUE(tmux_->waitForRows({}));
  expectCursorAt(1, 1);
  expectModesRestored();
}

TEST_F(TerminalTest, KeyDuringTheSignOffPauseEndsItAndIsLeftForTheShell) {
  // Once the program has ended, the shell reads a line: the key typed during the pause begins it.
  ASSERT_NO_FATAL_FAILURE(startProgram("IFS= read -r typed; echo \"$typed\" >typed"));
  tmux_->sendKeys({"6", "Enter"});
  ASSERT_TRUE(tmux_->waitForRows(signOffScreen()));
  const Clock::time_point pressed = Clock::now();
  tmux_->sendKeys({"x"});
  EXPECT_EQ(waitForStatus(), 0);
  EXPECT_LT(Clock::now() - pressed, milliseconds(1000)) << "the key did not end the pause";
  expectModesRestored();

  tmux_->sendKeys({"Enter"});
  EXPECT_EQ(waitForFile("typed"), std::string("x\n"));
}

/// Whether the kernel lets the program put typed keys back into its controlling terminal's
/// input: always for root, and for others unless dev.tty.legacy_tiocsti is off.
bool keysCanBePutBack() {
  if (::geteuid() == 0) return true;
  std::ifstream legacy("/proc/sys/dev/tty/legacy_tiocsti");
  int allowed = 1;  // before Linux 6.2 there is no such setting, and no such refusal
  return !(legacy >> allowed) || allowed != 0;
}

// Ctrl-D pressed again during the sign-off never reaches the shell, which it would end; a key
// typed with it still does. Where keys can be put back, Ctrl-D ends the pause as other keys do.
TEST_F(TerminalTest, CtrlDDuringTheSignOffNeverReachesTheShell) {
  ASSERT_NO_FATAL_FAILURE(startProgram("IFS= read -r typed; echo \"$typed\" >typed"));
  tmux_->sendKeys({"C-d"});
  ASSERT_TRUE(tmux_->waitForRows(signOffScreen()));
  const Clock::time_point pressed = Clock::now();
  tmux_->sendKeys({"C-d", "y", "C-d"});
  EXPECT_EQ(waitForStatus(), 0);
  if (keysCanBePutBack()) {
    EXPECT_LT(Clock::now() - pressed, milliseconds(1000)) << "Ctrl-D did not end the pause";
  }
  expectModesRestored();

  tmux_->sendKeys({"Enter"});
  EXPECT_EQ(waitForFile("typed"), std::string("y\n"));
}

// A key that is waiting when the pause begins ends it, and stays for whoever reads next.
TEST_F(TerminalTest, KeyTypedAheadOfTheSignOffEndsThePauseAndIsLeftForTheShell) {
  ASSERT_NO_FATAL_FAILURE(startProgram("IFS= read -r typed; echo \"$typed\" >typed"));
  const Clock::time_point pressed = Clock::now();
  tmux_->sendKeys({"6", "Enter", "x"});
  EXPECT_EQ(waitForStatus(), 0);
  EXPECT_LT(Clock::now() - pressed, milliseconds(1000)) << "the key did not end the pause";
  expectModesRestored();

  tmux_->sendKeys({"Enter"});
  EXPECT_EQ(waitForFile("typed"), std::string("x\n")) << "the key typed ahead was lost";
}

TEST_F(TerminalTest, OutputToAFileIsPlainTextAndTheTerminalIsLeftAlone) {
  // Standard input is the terminal, in its own line mode; Ctrl-D at the start of a line ends it.
  tmux_.emplace(std::vector<std::string>{"/bin/sh", "-c",
                                         "stty -g >before; \"$1\" >out; rc=$?; stty -g >after; "
                                         "echo $rc >status; exec sleep 600",
                                         "sh", programPath()},
                dir_.path().string());
  for (const std::string line : {"3", "", "6"}) {
    tmux_->type(line);
    tmux_->sendKeys({"Enter"});
  }
  tmux_->sendKeys({"C-d"});
  EXPECT_EQ(waitForStatus(), 0);
  expectModesRestored();
  EXPECT_EQ(dir_.read("out"), transcript({menuScreen("3"), withPrompt(aboutBox(), enterPrompt),
                                          menuScreen("6"), signOffScreen()}));
}

struct Interruption {
  std::string name;
  std::string key;   // a key to press, or
  int signal = 0;    // a signal to send to the program
  bool duringPause;  // at the sign-off's pause rather than the menu
  int status;        // as the shell reports it
};

void PrintTo(const Interruption& test, std::ostream* out) { *out << test.name; }

class InterruptionTest : public TerminalTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptionTest, RestoresTheTerminalAndDiesOfTheSignal) {
  const Interruption& interruption = GetParam();
  // What the shell writes afterwards shows whether the colours were put back.
  ASSERT_NO_FATAL_FAILURE(startProgram("echo back-in-the-shell"));
  if (interruption.duringPause) {
    tmux_->sendKeys({"6", "Enter"});
    ASSERT_TRUE(tmux_->waitForRows(signOffScreen()));
  }
  if (interruption.signal != 0) {
    const std::optional<std::string> pid = waitForFile("pid");
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(::kill(std::stoi(*pid), interruption.signal), 0);
  } else {
    tmux_->sendKeys({interruption.key});
  }
  EXPECT_EQ(waitForStatus(), interruption.status);
  expectModesRestored();

  ASSERT_TRUE(tmux_->waitFor("the shell's line", [](const Pane& pane) {
    for (const std::string& row : pane.rows) {
      if (row == "back-in-the-shell") return true;
    }
    return false;
  }));
  bool found = false;
  for (const StyledRow& row : tmux_->captureStyled()) {
    std::string text;
    for (const StyledCell& cell : row) text += cell.character;
    if (text != "back-in-the-shell") continue;
    found = true;
    for (const StyledCell& cell : row) {
      EXPECT_EQ(cell.foreground, defaultForeground) << "the colours were not reset";
      EXPECT_EQ(cell.background, defaultBackground) << "the colours were not reset";
    }
  }
  EXPECT_TRUE(found) << "the shell's line is missing from the coloured capture";
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptionTest,
                         ::testing::Values(Interruption{"CtrlC", "C-c", 0, false, 130},
                                           Interruption{"CtrlBackslash", "C-\\", 0, false, 131},
                                           Interruption{"Sigterm", "", SIGTERM, false, 143},
                                           Interruption{"Sighup", "", SIGHUP, false, 129},
                                           Interruption{"CtrlCDuringThePause", "C-c", 0, true, 130},
                                           Interruption{"SigtermDuringThePause", "", SIGTERM, true,
                                                        143}),
                         [](const auto& test) { return test.param.name; });

// Ctrl-D on an empty line, at any prompt, leaves as Quit does: the sign-off for two seconds, or
// until a key is pressed, then a cleared screen and status 0.
struct CtrlDAt {
  std::string name;
  std::vector<std::string> keys;  // typed to reach the prompt
  Rows prompt;                    // the screen that the prompt stands on
  bool keyInThePause;             // a key pressed during the sign-off's pause
};

void PrintTo(const CtrlDAt& test, std::ostream* out) { *out << test.name; }

class CtrlDTest : public TerminalTest, public ::testing::WithParamInterface<CtrlDAt> {};

TEST_P(CtrlDTest, OnAnEmptyLineLeavesThroughTheSignOffToAClearedScreen) {
  const CtrlDAt& at = GetParam();
  ASSERT_NO_FATAL_FAILURE(startProgram());
  if (!at.keys.empty()) {
    tmux_->sendKeys(at.keys);
    ASSERT_TRUE(tmux_->waitForRows(at.prompt));
  }
  tmux_->sendKeys({"C-d"});
  ASSERT_TRUE(tmux_->waitForRows(signOffScreen()));
  const Clock::time_point shown = Clock::now();
  EXPECT_TRUE(coloured(signOffRow, signOffRow, lightGrey));
  if (at.keyInThePause) tmux_->sendKeys({"x"});

  EXPECT_EQ(waitForStatus(), 0);
  if (at.keyInThePause) {
    EXPECT_LT(Clock::now() - shown, milliseconds(1000)) << "the key did not end the pause";
  } else {
    EXPECT_GE(Clock::now() - shown, milliseconds(1500)) << "the pause was cut short";
  }
  EXPECT_TRUE(tmux_->waitForRows({}));
  expectCursorAt(1, 1);
  expectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(Prompts, CtrlDTest,
                         ::testing::Values(CtrlDAt{"AtTheMenu", {}, menuScreen(), false},
                                           CtrlDAt{"AtTheMenuOnceTheLineIsErased",
                                                   {"12", "BSpace", "BSpace"},
                                                   menuScreen(),
                                                   false},
                                           CtrlDAt{"AtAboutsPromptAKeyEndingThePause",
                                                   {"3", "Enter"},
                                                   withPrompt(aboutBox(), enterPrompt),
                                                   true}),
                         [](const auto& test) { return test.param.name; });

// Job control wants an interactive shell in the pane: the program runs under it, is stopped
// with Ctrl-Z and brought back with fg.
class SuspendTest : public TerminalTest {
 protected:
  static constexpr char prompt[] = "e2e$";

  static bool showsPrompt(const Pane& pane) {
    return pane.cursorRow >= 1 && pane.cursorRow <= static_cast<int>(pane.rows.size()) &&
           pane.rows[pane.cursorRow - 1].starts_with(prompt);
  }

  /// Types a command line at the shell's prompt.
  void enter(const std::string& line) {
    tmux_->type(line);
    tmux_->sendKeys({"Enter"});
  }

  /// Runs the program from the shell, stops it at the menu, checks that the shell then has its
  /// terminal back in the modes it had, and resumes the program with fg.
  void suspendAndResume() {
    tmux_.emplace(std::vector<std::string>{"/usr/bin/env", "-u", "ENV",
                                           std::string("PS1=") + prompt + " ", "/bin/sh", "-i"},
                  dir_.path().string());
    ASSERT_TRUE(tmux_->waitFor("the shell's prompt", showsPrompt));
    enter("stty -g >before");
    ASSERT_TRUE(waitForFile("before").has_value());
    enter(programPath());
    ASSERT_TRUE(tmux_->waitForRows(menuScreen()));

    tmux_->sendKeys({"C-z"});
    ASSERT_TRUE(tmux_->waitFor("the shell's prompt after the stop", showsPrompt));
    // The shell reads this line only if the terminal is back in its normal modes.
    enter("stty -g >suspended");
    const std::optional<std::string> suspended = waitForFile("suspended");
    ASSERT_TRUE(suspended.has_value()) << "the shell cannot read a line after Ctrl-Z";
    EXPECT_EQ(suspended, waitForFile("before"));

    enter("fg");
    ASSERT_TRUE(tmux_->waitForRows(menuScreen()));
  }
};

TEST_F(SuspendTest, FgRepaintsAndTheProgramCarriesOn) {
  ASSERT_NO_FATAL_FAILURE(suspendAndResume());
  // Back in raw mode: Home reaches the line editor instead of being echoed.
  tmux_->sendKeys({"4", "Home", "3"});
  ASSERT_TRUE(tmux_->waitForRows(menuScreen("3")));
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForRows(screenFor(Outcome::about, "")));
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForRows(menuScreen()));
  tmux_->sendKeys({"6", "Enter"});
  ASSERT_TRUE(tmux_->waitFor("the shell's prompt after the run", showsPrompt));
  enter("echo $? >status; stty -g >after");
  EXPECT_EQ(waitForStatus(), 0);
  expectModesRestored();
}

// The stop resets the terminal's colours; the repaint after fg must send them all again.
TEST_F(SuspendTest, FgRepaintsInTheSameColours) {
  ASSERT_NO_FATAL_FAILURE(suspendAndResume());
  EXPECT_TRUE(coloured(1, 12, red));
  EXPECT_TRUE(coloured(menuPromptRow, menuPromptRow, lightGrey));
}

TEST_F(TerminalTest, ResizeRepaintsWhatFitsAndAllOfItOnceThereIsRoom) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  tmux_->sendKeys({"5", "Enter"});
  const Rows disclaimer = withPrompt(disclaimerBox(), enterPrompt);
  ASSERT_TRUE(tmux_->waitForRows(disclaimer));

  // 50x15: the top left of the screen, rows 1 to 15 cut at column 50.
  constexpr int columns = 50;
  constexpr int rows = 15;
  tmux_->resize(columns, rows);
  Rows visible(disclaimer.begin(), disclaimer.begin() + rows);
  for (std::string& row : visible) row = trimmed(row.substr(0, columns));
  ASSERT_TRUE(tmux_->waitForRows(visible));

  tmux_->resize(80, 25);
  ASSERT_TRUE(tmux_->waitForRows(disclaimer));
  tmux_->sendKeys({"Enter"});
  EXPECT_TRUE(tmux_->waitForRows(menuScreen()));
}

}  // namespace
}  // namespace vorlix::e2e
