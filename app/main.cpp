// Vorlix: makes up a fake personal identity on request.
//
// With no arguments, or with --seed alone, it is the interactive program: on a terminal
// (standard input and output both terminals) it runs full screen in raw mode; in a pipe it reads
// typed lines and writes each screen's text. With --count it writes a batch of identities to
// standard output and exits; with --serve it runs the server, vorlix-serve, a program of its
// own beside it; --help and --version write their text and exit.
//
// Exit status: 0 after Quit, at the end of the input (a hang-up included), or after a batch,
// --help or --version; 1 when output cannot be written, input cannot be read, the terminal
// cannot be set up or the system has no entropy to give; 2 for a command line that cannot be
// used; killed by a signal, the signal's own status.

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <variant>

#include "app/command_line.h"
#include "app/server_program.h"
#include "base/descriptor_io.h"
#include "base/quoting.h"
#include "base/sink.h"
#include "batch/batch.h"
#include "console/console.h"
#include "console/pipe_device.h"
#include "console/terminal_device.h"
#include "generator/record_generator.h"
#include "generator/time_of_day.h"
#include "screens/main_menu.h"

namespace {

constexpr int usageStatus = 2;

vorlix::RecordGenerator makeGenerator(const vorlix::Options& options) {
  if (options.batch.seed) {
    return vorlix::RecordGenerator::seeded(*options.batch.seed);
  }
  return vorlix::RecordGenerator(vorlix::TimeOfDayClock{}, vorlix::RandomSource::fromEntropy());
}

void run(vorlix::ConsoleDevice& device, vorlix::RecordGenerator& generator) {
  vorlix::Console console(device);
  vorlix::runMainMenu(console, generator);
  console.finish();
}

void runInteractive(const vorlix::Options& options) {
  vorlix::RecordGenerator generator = makeGenerator(options);
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    vorlix::TerminalDevice terminal(STDIN_FILENO, STDOUT_FILENO);
    run(terminal, generator);
  } else {
    vorlix::PipeDevice pipe(STDIN_FILENO, STDOUT_FILENO);
    run(pipe, generator);
  }
}

void runBatch(const vorlix::Options& options) {
  vorlix::DescriptorSink output(STDOUT_FILENO);
  vorlix::BatchOutput to;
  to.output = &output;
  to.jobs = options.jobs.value_or(vorlix::defaultJobs());
  // The indicator only where someone watches it and it cannot mix with the identities.
  if (::isatty(STDERR_FILENO) && !::isatty(STDOUT_FILENO)) to.progress = STDERR_FILENO;
  if (options.verbose) to.seedReport = STDERR_FILENO;
  vorlix::writeBatch(options.batch, to);
}

// The server is a program of its own, beside this one: its HTTP code and its libraries would
// otherwise be in every run of the menu and of a batch, their pages touched and their
// relocations made at each start (measured: the menu's peak memory for 10,000 records was 3.6
// MB with the server in this program, 3.37 MB without it, as before the server). It takes the
// same command line, which it reads again.
[[noreturn]] void runServer(char** argv) {
  const std::string program = vorlix::serverProgram();
  ::execv(program.c_str(), argv);
  throw std::system_error(errno, std::system_category(),
                          "cannot start the server, " + vorlix::quote(program));
}

// stderr itself may not be writable: the exit status is then all that is left to tell.
void report(const std::string& message) { vorlix::tryWriteAll(STDERR_FILENO, message); }

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = vorlix::parseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  if (const auto* error = std::get_if<vorlix::UsageError>(&parsed)) {
    report("vorlix: " + error->message + "\nTry 'vorlix --help' for more information.\n");
    return usageStatus;
  }
  const vorlix::Options& options = std::get<vorlix::Options>(parsed);
  try {
    switch (options.action) {
      case vorlix::Options::Action::help:
        vorlix::writeAll(STDOUT_FILENO, vorlix::helpText());
        break;
      case vorlix::Options::Action::version:
        vorlix::writeAll(STDOUT_FILENO, vorlix::versionText());
        break;
      case vorlix::Options::Action::batch:
        runBatch(options);
        break;
      case vorlix::Options::Action::serve:
        runServer(argv);
      case vorlix::Options::Action::interactive:
        runInteractive(options);
        break;
    }
    return 0;
  } catch (const std::exception& error) {
    // The devices' destructors have already put the terminal back.
    report(std::string("vorlix: ") + error.what() + "\n");
    return 1;
  }
}
