#include "tests/job_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/process.h"

namespace vorlix::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The helper's commands, one byte each; every one is answered with one int.
constexpr char startInForeground = 'F';  // answer: the program's pid
constexpr char startInBackground = 'B';
constexpr char giveTerminal = 'f';
constexpr char continueJob = 'b';
constexpr char waitForJob = 'w';  // answer: the wait status

// How often a wait for something that no descriptor tells of (the terminal's modes, the state of
// a process) looks again.
constexpr milliseconds lookAgain{2};

/// The program's side of the fork: a job in a process group of its own, with the terminal as
/// its standard input, output and error, and the signals as a shell leaves them to a job.
[[noreturn]] void execProgram(int tty, bool foreground) {
  ::setpgid(0, 0);
  // Done here as well as in the helper, so the program cannot start before it is in front.
  if (foreground) ::tcsetpgrp(tty, ::getpid());
  if (::dup2(tty, STDIN_FILENO) < 0 || ::dup2(tty, STDOUT_FILENO) < 0 ||
      ::dup2(tty, STDERR_FILENO) < 0) {
    ::_exit(126);
  }
  for (const int signal : {SIGTTOU, SIGTTIN, SIGTSTP, SIGPIPE, SIGINT, SIGQUIT}) {
    ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::execl(programPath(), programPath(), static_cast<char*>(nullptr));
  ::_exit(127);
}

/// The helper: a session of its own on the terminal `slavePath`, then a loop that carries out
/// the test's commands as a job-control shell would. It ignores the job-control signals, as
/// shells do, so that moving the terminal between groups never stops it.
[[noreturn]] void runHelper(const char* slavePath, int commands, int replies) {
  if (::setsid() < 0) ::_exit(120);
  const int tty = ::open(slavePath, O_RDWR | O_CLOEXEC);
  if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(121);
  for (const int signal : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) ::signal(signal, SIG_IGN);
  pid_t job = -1;
  for (;;) {
    char what = 0;
    const ssize_t got = ::read(commands, &what, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    int answer = 0;
    switch (what) {
      case startInForeground:
      case startInBackground:
        job = ::fork();
        if (job == 0) execProgram(tty, what == startInForeground);
        ::setpgid(job, job);
        if (what == startInForeground) ::tcsetpgrp(tty, job);
        answer = job;
        break;
      case giveTerminal:
        ::tcsetpgrp(tty, job);
        ::kill(-job, SIGCONT);
        break;
      case continueJob:
        ::kill(-job, SIGCONT);
        break;
      case waitForJob:
        answer = -1;
        if (::waitpid(job, &answer, WUNTRACED) == job && WIFSTOPPED(answer)) {
          ::tcsetpgrp(tty, ::getpgrp());
        }
        break;
      default:
        ::_exit(122);
    }
    if (::write(replies, &answer, sizeof answer) != sizeof answer) break;
  }
  if (job > 0) {
    ::kill(-job, SIGKILL);
    ::waitpid(job, nullptr, 0);
  }
  ::_exit(0);
}

}  // namespace

std::string describe(const JobChange& change) {
  switch (change.kind) {
    case JobChange::Kind::stopped:
      return std::string("stopped by ") + ::sigabbrev_np(change.number);
    case JobChange::Kind::exited:
      return "exited with " + std::to_string(change.number);
    case JobChange::Kind::signalled:
      return std::string("killed by ") + ::sigabbrev_np(change.number);
  }
  return "?";
}

JobShell::JobShell() {
  ::signal(SIGPIPE, SIG_IGN);  // a helper that has gone shows as a failed write
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  const std::string slavePath = ::ptsname(master_);
  resize(25, 80);
  slave_ = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::array<int, 2> commandPipe{};
  std::array<int, 2> replyPipe{};
  if (slave_ < 0 || ::pipe2(commandPipe.data(), O_CLOEXEC) != 0 ||
      ::pipe2(replyPipe.data(), O_CLOEXEC) != 0) {
    error_ = std::string("cannot set up the terminal's shell: ") + std::strerror(errno);
    return;
  }
  helper_ = ::fork();
  if (helper_ == 0) {
    ::close(master_);
    ::close(slave_);
    ::close(commandPipe[1]);
    ::close(replyPipe[0]);
    runHelper(slavePath.c_str(), commandPipe[0], replyPipe[1]);
  }
  ::close(commandPipe[0]);
  ::close(replyPipe[1]);
  commands_ = commandPipe[1];
  replies_ = replyPipe[0];
  if (helper_ < 0) error_ = std::string("fork: ") + std::strerror(errno);
}

JobShell::~JobShell() {
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
  for (const int fd : {commands_, replies_, slave_, master_}) {
    if (fd >= 0) ::close(fd);
  }
  if (helper_ > 0) ::waitpid(helper_, nullptr, 0);
}

bool JobShell::command(char what, int* reply, milliseconds timeout) {
  if (!error_.empty()) return false;
  int answer = 0;
  pollfd answered{replies_, POLLIN, 0};
  if (::write(commands_, &what, 1) != 1 ||
      ::poll(&answered, 1, static_cast<int>(timeout.count())) != 1 ||
      ::read(replies_, &answer, sizeof answer) != sizeof answer) {
    // An answer that may still come would be taken for the next one's: no more commands.
    error_ = std::string("the shell did not answer '") + what + "'";
    return false;
  }
  if (reply != nullptr) *reply = answer;
  return true;
}

bool JobShell::start(bool foreground) {
  int pid = -1;
  if (!command(foreground ? startInForeground : startInBackground, &pid)) return false;
  pid_ = pid;
  return pid_ > 0;
}

bool JobShell::foreground() { return command(giveTerminal); }

bool JobShell::continueInBackground() { return command(continueJob); }

std::optional<JobChange> JobShell::waitForChange(milliseconds timeout) {
  int status = 0;
  if (!command(waitForJob, &status, timeout) || status == -1) return std::nullopt;
  if (WIFSTOPPED(status)) return JobChange{JobChange::Kind::stopped, WSTOPSIG(status)};
  if (WIFSIGNALED(status)) return JobChange{JobChange::Kind::signalled, WTERMSIG(status)};
  return JobChange{JobChange::Kind::exited, WEXITSTATUS(status)};
}

void JobShell::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void JobShell::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

termios JobShell::modes() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

bool JobShell::setModes(const termios& modes) { return ::tcsetattr(slave_, TCSANOW, &modes) == 0; }

bool JobShell::readUntil(const std::function<bool()>& done, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    readWaiting();
    if (done()) return true;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd readable{master_, POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(std::min(left, lookAgain).count()));
  }
}

void JobShell::readWaiting() {
  std::array<char, 4096> buffer;
  for (;;) {
    pollfd readable{master_, POLLIN, 0};
    if (::poll(&readable, 1, 0) != 1 || (readable.revents & POLLIN) == 0) return;
    const ssize_t got = ::read(master_, buffer.data(), buffer.size());
    if (got <= 0) return;
    const std::string piece(buffer.data(), static_cast<std::size_t>(got));
    output_ += piece;
    screen_.feedPiece(piece);
  }
}

bool JobShell::outputFull() const {
  pollfd writable{slave_, POLLOUT, 0};
  return ::poll(&writable, 1, 0) == 0;
}

long JobShell::blockedIn() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
  std::string first;
  if (!(file >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (const std::exception&) {
    return -1;
  }
}

::testing::AssertionResult sameModes(const termios& actual, const termios& expected) {
  const auto differ = [](const char* what, unsigned long got, unsigned long want) {
    // Formatted whole first: AssertionResult streams each piece on its own, dropping std::oct.
    std::ostringstream text;
    text << what << " is 0" << std::oct << got << ", want 0" << want;
    return ::testing::AssertionFailure() << text.str();
  };
  if (actual.c_iflag != expected.c_iflag)
    return differ("c_iflag", actual.c_iflag, expected.c_iflag);
  if (actual.c_oflag != expected.c_oflag)
    return differ("c_oflag", actual.c_oflag, expected.c_oflag);
  if (actual.c_cflag != expected.c_cflag)
    return differ("c_cflag", actual.c_cflag, expected.c_cflag);
  if (actual.c_lflag != expected.c_lflag)
    return differ("c_lflag", actual.c_lflag, expected.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (actual.c_cc[i] != expected.c_cc[i]) {
      return ::testing::AssertionFailure() << "c_cc[" << i << "] is " << int{actual.c_cc[i]}
                                           << ", want " << int{expected.c_cc[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vorlix::e2e
