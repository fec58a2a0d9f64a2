#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/test_emulator.h"

namespace vorlix::e2e {

/// How a job changed, as a shell's waitpid sees it.
struct JobChange {
  enum class Kind { stopped, exited, signalled };
  Kind kind;
  int number;  // the stop signal, the exit code or the signal that ended it

  friend bool operator==(const JobChange&, const JobChange&) = default;
};

std::string describe(const JobChange& change);
inline void PrintTo(const JobChange& change, std::ostream* out) { *out << describe(change); }

/// How a job starts, beyond the foreground or the background.
struct JobOptions {
  /// Signals it starts with ignored, as `nohup` or a parent that ignores them leaves them.
  std::vector<int> ignored;
  /// Its standard error goes to a pipe that errors() reads, rather than to the terminal.
  bool errorsToPipe = false;
};

/// Who leads the terminal's session, and so hears of its hang-up from the kernel.
enum class SessionLeader {
  shell,    // the helper, as an interactive shell does; the program is one of its jobs
  program,  // the program itself, as under `xterm -e` or `ssh -t`: no shell, no job control
};

/// A pseudo-terminal with a small job-control shell of its own, for running the program under
/// test as a job: a forked helper makes a session with the terminal as its controlling terminal
/// (setsid, TIOCSCTTY) and starts the program in a process group of its own, in the foreground
/// or the background, moving it between them with tcsetpgrp as a shell does. It works the same
/// whether or not the test itself has a terminal or job control. The test plays the user at the
/// master, whose output it replays in an emulated 80x25 terminal. With SessionLeader::program
/// the program makes the session itself instead, as under `xterm -e`, and the helper only starts
/// it and waits for it.
class JobShell {
 public:
  explicit JobShell(SessionLeader leader = SessionLeader::shell);
  /// Kills the program's process group and ends the helper, whatever state the test left.
  ~JobShell();
  JobShell(const JobShell&) = delete;
  JobShell& operator=(const JobShell&) = delete;

  /// Empty when the terminal and the helper are ready; otherwise what failed.
  const std::string& error() const { return error_; }

  /// Starts the program as `program &` would (background) or as `program` would. With the
  /// program as the session leader it is always in the foreground.
  bool start(bool foreground, const JobOptions& options = {});
  /// fg: gives the program the terminal and continues it.
  bool foreground();
  /// bg: continues the program, leaving the terminal to the shell.
  bool continueInBackground();
  /// Waits for the program to stop or end; a stop gives the terminal back to the shell, as a
  /// shell takes it back. nullopt if nothing happened before the deadline.
  std::optional<JobChange> waitForChange(std::chrono::milliseconds timeout);

  pid_t pid() const { return pid_; }
  /// The terminal hangs up, as when its window is closed: the master side closes, and the shell,
  /// told by the kernel, sends the job SIGHUP, and SIGCONT as well if it is stopped, as shells
  /// do. The terminal can be neither read nor typed at afterwards.
  bool hangUp();
  /// What the program has written to its standard error when JobOptions::errorsToPipe is set.
  std::string errors();

  /// Types `bytes` at the terminal.
  void type(std::string_view bytes);
  /// Writes `bytes` to the terminal as the shell would, its prompt say, behind whatever the
  /// program has written.
  void shellWrites(std::string_view bytes);
  void resize(int rows, int columns);
  /// The terminal's modes as they stand.
  termios modes() const;
  /// Sets the terminal's modes, as `stty` at the shell's prompt would; false if it cannot.
  bool setModes(const termios& modes);

  /// Reads what the program writes until `done` holds, for at most `timeout`; false if it did
  /// not come to hold.
  bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  /// Reads whatever the program has written so far, without waiting.
  void readWaiting();
  /// The emulated terminal, fed everything read from the master so far.
  const Emulator& screen() const { return screen_; }
  /// Everything read from the master so far.
  const std::string& output() const { return output_; }

  /// Whether the terminal could take no more output: its buffer is full.
  bool outputFull() const;
  /// The number of the system call the program is blocked in; -1 while it runs, or if that
  /// cannot be read.
  long blockedIn() const;

 private:
  /// Sends the helper one command, its first byte naming it and any others its argument.
  bool command(std::string_view what, int* reply = nullptr,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

  SessionLeader leader_;
  std::string error_;
  int master_ = -1;
  int slave_ = -1;  // the test's own view of the terminal, for its modes; non-blocking
  int commands_ = -1;
  int replies_ = -1;
  int errors_ = -1;  // the read end of the pipe the program's standard error may go to
  pid_t helper_ = -1;
  pid_t pid_ = -1;
  Emulator screen_{25, 80};
  std::string output_;
};

/// Whether two sets of terminal modes are the same in every flag and control character, as
/// `stty -g` shows them; the message tells the first difference.
::testing::AssertionResult sameModes(const termios& actual, const termios& expected);

}  // namespace vorlix::e2e
