#include "tests/tmux.h"

#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/expected_screens.h"
#include "tests/process.h"

namespace vorlix::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The session every Tmux creates; all commands aim at its one pane.
constexpr char session[] = "e2e";
constexpr std::chrono::milliseconds pollInterval{20};
constexpr std::chrono::milliseconds commandTimeout{10'000};

std::string uniqueSocket() {
  static std::atomic<int> count{0};
  return "vorlix-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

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

/// Applies the parameters of one SGR sequence to `pen`.
void applySgr(const std::string& parameters, StyledCell& pen) {
  std::vector<int> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = parameters.find_first_of(";:", start);
    const std::string code = parameters.substr(start, end - start);
    codes.push_back(code.empty() ? 0 : std::stoi(code));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen = StyledCell{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
      pen.foreground = code;
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
      pen.background = code;
    } else if (code == 38 || code == 48) {
      // 256-colour or direct colour: not one this program uses; record it as no known colour.
      (code == 38 ? pen.foreground : pen.background) = -1;
      const bool indexed = i + 1 < codes.size() && codes[i + 1] == 5;
      i += indexed ? 2 : 4;
    }
  }
}

/// Turns `capture-pane -e` output into cells. Colours carry over from row to row, as tmux only
/// writes them where they change.
std::vector<StyledRow> parseStyled(const std::string& text) {
  std::vector<StyledRow> rows(1);
  StyledCell pen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      rows.emplace_back();
    } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) ++end;
      if (end < text.size() && text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), pen);
      i = end;
    } else {
      StyledCell cell = pen;
      cell.character = c;
      rows.back().push_back(cell);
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
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          session,
                                   "-x",          std::to_string(columns),
                                   "-y",          std::to_string(rows),
                                   "-c",          directory,
                                   "-e",          "TERM=tmux-256color"};
  args.insert(args.end(), program.begin(), program.end());
  command(args);
  // Keys sent here arrive as whole sequences; no wait is wanted after a lone Esc.
  command({"set-option", "-g", "escape-time", "0"});
}

Tmux::~Tmux() {
  RunOptions options;
  options.timeout = commandTimeout;
  runProcess({"tmux", "-L", socket_, "kill-server"}, options);
}

struct Tmux::Result {
  bool ok;
  std::string out;
  std::string failure;  // what went wrong, when it did
};

Tmux::Result Tmux::run(const std::vector<std::string>& args) {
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
  if (!result.ok) return pane;
  std::vector<std::string> lines = splitLines(result.out);
  if (lines.empty()) return pane;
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
