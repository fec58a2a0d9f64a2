#include "console/pipe_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/test_deadline.h"
#include "console/test_descriptors.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long a test waits for output that must come.
constexpr milliseconds outputWait{5000};

/// The keys a device hands out until the input ends, characters as themselves and Enter as '\n'.
std::string keysOf(PipeDevice& device) {
  const VirtualScreen screen;
  std::string keys;
  while (std::optional<Key> key = device.readKey(screen)) {
    keys += key->code == KeyCode::enter ? '\n' : key->character;
    EXPECT_TRUE(key->code == KeyCode::enter || key->code == KeyCode::character);
  }
  return keys;
}

VirtualScreen screenShowing(std::initializer_list<const char*> rows) {
  VirtualScreen screen;
  for (const char* row : rows) {
    screen.writeItem(row);
    screen.newLine();
  }
  return screen;
}

TEST(PipeDeviceTest, EachLineIsTypedAsItsCharactersAndEnter) {
  const struct {
    const char* name;
    std::string input;
    std::string keys;
  } cases[] = {
      {"lines", "2\n\n6\n", "2\n\n6\n"},
      {"the last line without its line end", "6", "6\n"},
      {"control bytes reach the line editor as they are", "\x1b[A1\t\n", "\x1b[A1\t\n"},
      {"a long line is cut", std::string(1000, '9') + "\n", std::string(255, '9') + "\n"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    const Descriptor input = memoryFile(c.input);
    const Descriptor output = memoryFile();
    PipeDevice device(input.get(), output.get());
    EXPECT_EQ(keysOf(device), c.keys) << c.name;
  }
}

TEST(PipeDeviceTest, ScreensAreWrittenAsTextSeparatedByFormFeeds) {
  const Descriptor input = memoryFile();
  const Descriptor output = memoryFile();
  PipeDevice device(input.get(), output.get());
  device.screenClearing(VirtualScreen{});  // blank: nothing, not even a separator
  device.screenClearing(screenShowing({"", "  menu  ", " Choose. 2"}));
  device.screenClearing(VirtualScreen{});
  device.screenClearing(screenShowing({"record"}));
  EXPECT_EQ(contentsOf(output), "") << "nothing is written before it must be";
  device.finish(screenShowing({"", "last"}));
  EXPECT_EQ(contentsOf(output), "\n  menu\n Choose. 2\n\frecord\n\f\nlast\n");
}

TEST(PipeDeviceTest, ABlankLastScreenAddsNothing) {
  const Descriptor input = memoryFile();
  const Descriptor output = memoryFile();
  PipeDevice device(input.get(), output.get());
  device.screenClearing(screenShowing({"sign-off"}));
  device.finish(VirtualScreen{});
  EXPECT_EQ(contentsOf(output), "sign-off\n");
}

TEST(PipeDeviceTest, OutputIsWrittenBeforeWaitingForInput) {
  const TestDeadline deadline;
  Pipe input;
  Pipe output;
  PipeDevice device(input.readEnd.get(), output.writeEnd.get());
  device.screenClearing(screenShowing({"menu"}));
  // The reader of the output types nothing until it has seen the output, so a device that
  // waited for input first would see none until the reader gives up and hangs up.
  std::thread typist([&] {
    const bool written = readableWithin(output.readEnd.get(), outputWait);
    input.writeEnd.reset();
    EXPECT_TRUE(written) << "nothing was written while the device waited for input";
  });
  EXPECT_EQ(device.readKey(VirtualScreen{}), std::nullopt);
  typist.join();
  output.writeEnd.reset();
  EXPECT_EQ(contentsOf(output.readEnd), "menu\n");
}

TEST(PipeDeviceTest, PauseEndsAtOnceWhenInputIsWaitingOrHasEnded) {
  for (const char* input : {"", "1\n"}) {
    const Descriptor file = memoryFile(input);
    const Descriptor output = memoryFile();
    PipeDevice device(file.get(), output.get());
    if (*input) device.readKey(VirtualScreen{});  // reads "1" and holds its Enter
    const auto start = steady_clock::now();
    device.pause(VirtualScreen{}, std::chrono::seconds(2));
    EXPECT_LT(steady_clock::now() - start, milliseconds(500)) << '"' << input << '"';
  }
}

TEST(PipeDeviceTest, PauseWaitsItsTimeWhileNothingIsTyped) {
  const TestDeadline deadline;
  Pipe input;  // open, but nothing is written to it
  const Descriptor output = memoryFile();
  PipeDevice device(input.readEnd.get(), output.get());
  const auto start = steady_clock::now();
  device.pause(VirtualScreen{}, milliseconds(100));
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
}

TEST(PipeDeviceTest, AFullOutputIsFatal) {
  const Descriptor input = memoryFile();
  const Descriptor full(::open("/dev/full", O_WRONLY));
  ASSERT_GE(full.get(), 0);
  PipeDevice device(input.get(), full.get());
  try {
    device.finish(screenShowing({"menu"}));
    ADD_FAILURE() << "writing to /dev/full succeeded";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot write output: No space left on device");
  }
}

}  // namespace
}  // namespace vorlix
