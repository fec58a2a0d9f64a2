#include "server/log_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "base/test_deadline.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;

// A pipe that the test reads when it chooses to.
struct Pipe {
  Pipe() {
    int ends[2];
    if (::pipe(ends) != 0) ADD_FAILURE() << "pipe failed";
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    ::close(read);
    if (write >= 0) ::close(write);
  }
  // Everything written until the write end is closed.
  std::string readAll() {
    std::string all;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(read, buffer, sizeof buffer);
      if (got <= 0) return all;
      all.append(buffer, static_cast<std::size_t>(got));
    }
  }
  int read = -1;
  int write = -1;
};

std::string lineNumber(int n) { return "line " + std::to_string(n) + "\n"; }

TEST(LogWriterTest, TheLinesGoInTheOrderGiven) {
  const TestDeadline deadline;
  Pipe pipe;
  std::string expected;
  {
    LogWriter log(pipe.write);
    for (int n = 0; n < 1000; ++n) {
      log.write(lineNumber(n));
      expected += lineNumber(n);
    }
    // Read meanwhile, as a terminal does, so that nothing needs to be dropped.
    std::string got;
    while (got.size() < expected.size()) {
      char buffer[65536];
      const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(log.finish(milliseconds(2000)));
    log.write("after the end\n");
  }
  ::close(pipe.write);
  pipe.write = -1;
  EXPECT_EQ(pipe.readAll(), "") << "a line after finish, or a count of none dropped";
}

// A pipe that nobody reads: writing never waits, lines past the bound are dropped, and once the
// pipe is read again what waited comes, then the count, which with the lines that came makes
// all the lines written.
TEST(LogWriterTest, ALogNobodyReadsDropsLinesAndTellsHowMany) {
  const TestDeadline deadline;
  Pipe pipe;
  // A pipe of one page, less than the bound: what waits can never all go in, however far the
  // log's thread got before the lines stopped coming.
  ASSERT_EQ(::fcntl(pipe.write, F_SETPIPE_SZ, 4096), 4096);
  LogWriter log(pipe.write, 16 * 1024);
  constexpr int lines = 100'000;  // some 1.2 MB: far more than the pipe and the bound take
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < lines; ++n) log.write(lineNumber(n));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Its thread is blocked in a write; finish gives up on it after its patience.
  EXPECT_FALSE(log.finish(milliseconds(100)));

  // The reader comes back: what waited is written, then the count. Counts may come between
  // lines too, each once what waited before it had gone; with the lines written they make all
  // the lines given, each line whole and in the order given.
  ::fcntl(pipe.read, F_SETFL, O_NONBLOCK);
  const std::string said = "vorlix: ";
  const std::string why = " lines of the log dropped: it was not read fast enough";
  std::string pending;
  std::uint64_t shown = 0;
  std::uint64_t dropped = 0;
  std::uint64_t counts = 0;
  int last = -1;
  bool inOrder = true;
  while (shown + dropped < static_cast<std::uint64_t>(lines)) {
    char buffer[65536];
    const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
    if (n <= 0) {
      std::this_thread::sleep_for(milliseconds(1));
      continue;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.starts_with(said)) {
        ASSERT_TRUE(line.ends_with(why)) << line;
        dropped += std::stoull(line.substr(said.size()));
        ++counts;
      } else {
        ASSERT_TRUE(line.starts_with("line ")) << line;
        const int number = std::stoi(line.substr(5));
        inOrder = inOrder && number > last;
        last = number;
        ++shown;
      }
    }
  }
  EXPECT_EQ(shown + dropped, static_cast<std::uint64_t>(lines));
  EXPECT_GT(shown, 0u);
  EXPECT_GT(counts, 0u);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(pending, "") << "a line cut short";
}

// A log that cannot be written at all (standard error closed) is no reason to stop: lines are
// dropped, and finish returns.
TEST(LogWriterTest, ADescriptorThatFailsDropsTheLines) {
  const TestDeadline deadline;
  const int closed = ::open("/dev/null", O_WRONLY);
  ::close(closed);
  LogWriter log(closed);
  for (int n = 0; n < 100; ++n) log.write(lineNumber(n));
  EXPECT_TRUE(log.finish(milliseconds(2000)));
}

TEST(LogWriterTest, TheCountSaysLineForOne) {
  EXPECT_EQ(LogWriter::droppedLine(1),
            "vorlix: 1 line of the log dropped: it was not read fast enough\n");
}

}  // namespace
}  // namespace vorlix
