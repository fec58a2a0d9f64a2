/*
 * Drives a private tmux server by starting one short tmux client process per operation, and turns
 * what it prints into text rows or styled cells. After the constructor has created the session,
 * requests to it pass through run, which returns failure as a value. command turns that failure
 * into a test failure, while capture calls run directly and returns an empty pane, so waitFor can
 * keep polling. The socket name is the only state kept between calls.
 */
#include "tests/tmux.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

#include "console/test_sgr.h"
#include "tests/expected_screens.h"
#include "tests/process.h"

namespace vorlix::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The session every Tmux creates; all commands aim at its one pane.
constexpr char session[] = "e2e";
constexpr std::chrono::milliseconds pollInterval{20};
// Bounds one tmux process, not a whole wait: waitFor looks at its deadline only between captures,
// so a slow capture can carry it past that.
constexpr std::chrono::milliseconds commandTimeout{10'000};

// The process id keeps test programs running side by side apart, and the counter keeps objects
// within one program apart: process 4321 gets vorlix-e2e-4321-0, then vorlix-e2e-4321-1.
std::string uniqueSocket() {
  static std::atomic<int> count{0};
  return "vorlix-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

// Empty lines inside the text are kept, but a closing line end adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// Turns `capture-pane -e` output into cells. Colours carry over from row to row, as tmux only
/// writes them where they change; codes beyond colours and bold are let be.
std::vector<StyledRow> parseStyled(const std::string& text) {
  // Starts with one row so that rows.back() is valid before the first line end.
  std::vector<StyledRow> rows(1);
  SgrPen pen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      rows.emplace_back();
    } else if (const std::optional<ControlSequence> sequence = controlSequenceAt(text, i)) {
      if (sequence->final == 'm' && sequence->intermediates.empty()) {
        if (const std::optional<std::vector<int>> codes = numbersOf(sequence->parameters)) {
          applySgr(*codes, pen);
        }
      }
      // The loop's own ++i takes the last step: a sequence of 5 bytes at 10 moves i to 14, and
      // reading resumes at 15.
      i += sequence->size - 1;
    } else {
      rows.back().push_back(StyledCell{c, pen.foreground, pen.background, pen.bold});
    }
  }
  if (rows.back().empty()) rows.pop_back();  // after the last line end
  return rows;
}

}  // namespace

bool tmuxInstalled() {
  RunOptions options;
  options.timeout = commandTimeout;
  const RunResult result = runProcess({"tmux", "-V"}, options);
  return result.status.code == 0;
}

Tmux::Tmux(const std::vector<std::string>& program, const std::string& directory, int columns,
           int rows)
    : socket_(uniqueSocket()) {
  // The session starts detached (-d), so no terminal is needed here and the size comes from -x and
  // -y.
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          session,
                                   "-x",          std::to_string(columns),
                                   "-y",          std::to_string(rows),
                                   "-c",          directory,
                                   "-e",          "TERM=tmux-256color"};
  // The program's words must come after the options, as tmux takes what follows them as the
  // command to run.
  args.insert(args.end(), program.begin(), program.end());
  command(args);
  // Keys sent here arrive as whole sequences; no wait is wanted after a lone Esc.
  command({"set-option", "-g", "escape-time", "0"});
}

Tmux::~Tmux() {
  RunOptions options;
  options.timeout = commandTimeout;
  // Goes round command on purpose: a server that has already gone must not fail the test.
  runProcess({"tmux", "-L", socket_, "kill-server"}, options);
}

struct Tmux::Result {
  bool ok;
  std::string out;
  std::string failure;  // what went wrong, when it did
};

Tmux::Result Tmux::run(const std::vector<std::string>& args) {
  // The empty configuration file keeps the user's own tmux settings out of the tests.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout = commandTimeout;
  const RunResult result = runProcess(argv, options);
  if (result.status.code == 0) return {true, result.out, ""};
  return {false, result.out,
          "tmux " + args.front() + " failed (status " +
              std::to_string(result.status.shellStatus()) +
              (result.status.timedOut ? ", timed out" : "") + "): " + result.err};
}

std::string Tmux::command(const std::vector<std::string>& args) {
  Result result = run(args);
  if (!result.ok) ADD_FAILURE() << result.failure;
  return result.out;
}

void Tmux::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", session};
  args.insert(args.end(), keys.begin(), keys.end());
  command(args);
}

// With -l tmux looks up no key names, so "Enter" is typed as five letters.
void Tmux::type(const std::string& text) { command({"send-keys", "-t", session, "-l", text}); }

void Tmux::resize(int columns, int rows) {
  command(
      {"resize-window", "-t", session, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

Pane Tmux::capture() {
  // The rows and the cursor come from one command, so they belong to the same moment.
  const Result result = run({"capture-pane", "-p", "-t", session, ";", "display-message", "-p",
                             "-t", session, "#{cursor_y} #{cursor_x}"});
  Pane pane;
  // The default pane has no rows and its cursor at 0, which no real capture gives, as positions
  // count from 1.
  if (!result.ok) return pane;
  std::vector<std::string> lines = splitLines(result.out);
  if (lines.empty()) return pane;
  // The last line is the cursor's, counted from 0 by tmux: "4 10" becomes row 5, column 11.
  std::istringstream cursor(lines.back());
  lines.pop_back();
  cursor >> pane.cursorRow >> pane.cursorColumn;
  ++pane.cursorRow;
  ++pane.cursorColumn;
  pane.rows = std::move(lines);
  return pane;
}

std::vector<StyledRow> Tmux::captureStyled() {
  return parseStyled(command({"capture-pane", "-p", "-e", "-t", session}));
}

::testing::AssertionResult Tmux::waitFor(const std::string& what,
                                         const std::function<bool(const Pane&)>& done,
                                         std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const Pane pane = capture();
    if (done(pane)) return ::testing::AssertionSuccess();
    // Checked after done, so even a zero timeout tests one capture, and the message shows the very
    // pane that was refused.
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "timed out waiting for " << what << "; the pane shows:\n"
             << describe(pane);
    }
    std::this_thread::sleep_for(pollInterval);
  }
}

::testing::AssertionResult Tmux::waitForRows(const std::vector<std::string>& expected,
                                             std::chrono::milliseconds timeout) {
  return waitFor(
      "these rows:\n" + describe(expected),
      [&expected](const Pane& pane) {
        if (pane.rows.size() < expected.size()) return false;
        for (std::size_t row = 0; row < pane.rows.size(); ++row) {
          // Rows beyond the expected ones are compared with an empty string: with 2 expected in a
          // pane of 25, the other 23 must be blank.
          const std::string& want = row < expected.size() ? expected[row] : std::string();
          if (pane.rows[row] != want) return false;
        }
        return true;
      },
      timeout);
}

std::string describe(const Pane& pane) {
  if (pane.rows.empty()) return "(nothing: the pane could not be captured)\n";
  return describe(pane.rows) + "cursor at row " + std::to_string(pane.cursorRow) + ", column " +
         std::to_string(pane.cursorColumn) + "\n";
}

}  // namespace vorlix::e2e
