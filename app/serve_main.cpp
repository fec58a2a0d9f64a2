// vorlix-serve: the server that `vorlix --serve` runs, a program of its own so that the menu and
// the batches carry none of its code. It reads the same command line as vorlix and serves the
// API and the page over HTTP until SIGINT or SIGTERM (server/http_server.h).
//
// Exit status: 0 after a stop by signal; 1 when it cannot listen or start its threads; 2 for a
// command line that cannot be used, or one that asks for anything but the server.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <span>
#include <string>
#include <variant>

#include "app/command_line.h"
#include "base/descriptor_io.h"
#include "batch/batch.h"
#include "server/http_server.h"
#include "server/log_writer.h"

namespace {

void runServer(const vorlix::Options& options) {
  // With standard error closed, its number would go to the first socket opened, and the log
  // into a client's connection: it is held by /dev/null instead, and the log goes nowhere.
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDERR_FILENO) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  vorlix::ServerSettings settings;
  settings.address = options.address;
  settings.threads = options.jobs.value_or(vorlix::defaultJobs());
  settings.maxCount = options.maxCount;
  settings.logRequests = !options.quiet;
  // Every line goes through the log's own thread, the first as well: a log that nobody reads
  // holds up no request, and the server stops when told whatever the log does.
  vorlix::LogWriter log(STDERR_FILENO);
  vorlix::serve(
      settings,
      [&log](const vorlix::ListenAddress& address) {
        // The form of this line is kept as it is, so that a script can read the port from it.
        log.write("vorlix: serving http://" + vorlix::authorityOf(address) +
                  "/ until SIGINT or SIGTERM\n");
      },
      [&log](std::string_view line) { log.write(line); });
  // What waits is written, and the count of the lines dropped if any were, unless the log's
  // reader has stalled: then the server ends without them.
  log.finish(std::chrono::milliseconds(500));
}

// stderr itself may not be writable: the exit status is then all that is left to tell.
void report(const std::string& message) { vorlix::tryWriteAll(STDERR_FILENO, message); }

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = vorlix::parseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  const auto* options = std::get_if<vorlix::Options>(&parsed);
  if (options == nullptr || options->action != vorlix::Options::Action::serve) {
    report(std::string("vorlix: ") +
           (options == nullptr
                ? std::get<vorlix::UsageError>(parsed).message
                : "vorlix-serve is the server of vorlix --serve, and takes --serve") +
           "\nTry 'vorlix --help' for more information.\n");
    return 2;
  }
  try {
    runServer(*options);
    return 0;
  } catch (const std::exception& error) {
    report(std::string("vorlix: ") + error.what() + "\n");
    return 1;
  }
}
