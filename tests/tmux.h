#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vorlix::e2e {

/// How long a wait for the terminal lasts before a test gives up on it.
inline constexpr std::chrono::milliseconds defaultWait{10'000};

/// What a pane shows: its rows as text without trailing blanks, and the cursor (from 1).
struct Pane {
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
};

/// One character cell with its colours as SGR codes: 30-37 and 90-97 foreground or 39 for the
/// terminal's default, 40-47 and 100-107 background or 49 for the default.
struct StyledCell {
  char character = ' ';
  int foreground = 39;
  int background = 49;
  bool bold = false;
};
using StyledRow = std::vector<StyledCell>;

/// Whether tmux can be run here at all.
bool tmuxInstalled();

/// A tmux server of its own (a socket no other test uses) with one session, one window and one
/// pane of the given size, running `program` in `directory` with TERM=tmux-256color. The server
/// is killed when the object goes, whatever state the test left it in.
class Tmux {
 public:
  Tmux(const std::vector<std::string>& program, const std::string& directory, int columns = 80,
       int rows = 25);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  /// Sends keys by their tmux names ("Enter", "Home", "C-c", "BSpace"); an argument that is not
  /// a key name is sent as the characters it holds.
  void sendKeys(const std::vector<std::string>& keys);
  /// Sends `text` as it stands, character by character.
  void type(const std::string& text);
  void resize(int columns, int rows);

  /// The pane as it stands; no rows if it cannot be captured (the server has gone, say).
  Pane capture();
  /// The pane's rows with colours, as far as each row holds anything.
  std::vector<StyledRow> captureStyled();

  /// Captures the pane until `done` holds for it, for at most `timeout`. On failure the message
  /// tells what was awaited and shows the last capture.
  ::testing::AssertionResult waitFor(const std::string& what,
                                     const std::function<bool(const Pane&)>& done,
                                     std::chrono::milliseconds timeout = defaultWait);
  /// Waits until the pane's rows are `expected`, followed by empty rows only.
  ::testing::AssertionResult waitForRows(const std::vector<std::string>& expected,
                                         std::chrono::milliseconds timeout = defaultWait);

  /// Runs one tmux command against this server and returns its standard output; a failing
  /// command is a test failure.
  std::string command(const std::vector<std::string>& args);

 private:
  struct Result;
  /// Runs one tmux command; whether it failed is left to the caller.
  Result run(const std::vector<std::string>& args);

  std::string socket_;
};

/// The pane's rows numbered from 1, for failure messages.
std::string describe(const Pane& pane);

}  // namespace vorlix::e2e
