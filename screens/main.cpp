// Vorlix: makes up a fake personal identity on request.
//
// On a terminal (standard input and output both terminals) it runs full screen in raw mode; in
// a pipe it reads typed lines and writes each screen's text. It takes no arguments.
//
// Exit status: 0 after Quit or at the end of the input (a hang-up included); 1 when output cannot
// be written, input cannot be read or the terminal cannot be set up; killed by a signal, the
// signal's own status.

#include <unistd.h>

#include <exception>
#include <string>

#include "console/console.h"
#include "console/descriptor_io.h"
#include "console/pipe_device.h"
#include "console/terminal_device.h"
#include "generator/record_generator.h"
#include "generator/time_of_day.h"
#include "screens/main_menu.h"

namespace {

void run(vorlix::ConsoleDevice& device) {
  vorlix::Console console(device);
  vorlix::RecordGenerator generator(vorlix::TimeOfDayClock{});
  vorlix::runMainMenu(console, generator);
  console.finish();
}

void report(const char* message) {
  try {
    vorlix::writeAll(STDERR_FILENO, std::string("vorlix: ") + message + "\n");
  } catch (const vorlix::FatalError&) {
    // stderr itself cannot be written: the exit status is all that is left to tell.
  }
}

}  // namespace

int main() {
  try {
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
      vorlix::TerminalDevice terminal(STDIN_FILENO, STDOUT_FILENO);
      run(terminal);
    } else {
      vorlix::PipeDevice pipe(STDIN_FILENO, STDOUT_FILENO);
      run(pipe);
    }
    return 0;
  } catch (const std::exception& error) {
    // The devices' destructors have already put the terminal back.
    report(error.what());
    return 1;
  }
}
