// The program run from a script: the command line's answers, batches, seeds, a reader that goes
// away, output that cannot be written and the progress indicator on a terminal.

#include "app/command_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/test_terminal.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace vorlix::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string tryHelp = "Try 'vorlix --help' for more information.\n";
const std::string csvHeader =
    "first_name,last_name,sex,street,city,state,zip,phone,birth_date,card_number\n";

RunResult run(std::vector<std::string> args, RunOptions options = {}) {
  args.insert(args.begin(), programPath());
  return runProcess(args, options);
}

// A shell command line with the program's path for "vorlix".
RunResult shell(const std::string& script, milliseconds timeout = milliseconds(10'000)) {
  RunOptions options;
  options.timeout = timeout;
  return runProcess({"/bin/bash", "-c", "vorlix=" + std::string(programPath()) + "; " + script},
                    options);
}

struct Case {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST(CommandLineE2eTest, EachCommandLineGivesItsStatusAndOutput) {
  const std::string help(helpText());
  const std::string version(versionText());
  const auto usage = [&](const std::string& message) {
    return "vorlix: " + message + "\n" + tryHelp;
  };
  // The first identity of seed 1 as CSV, however the options are spelled.
  const std::string seedOne = csvHeader +
                              "Steve,Gordon,male,3047 Fourth St.,Pheonix,AZ,85032,"
                              "(602) 822-1207,1967-03-13,0044 5497 0110 5468\n";
  const std::vector<Case> cases = {
      {{"-n1", "-s1", "-Fcsv"}, 0, seedOne, ""},
      {{"-n", "1", "-s", "1", "-F", "csv"}, 0, seedOne, ""},
      {{"--count", "1", "--seed", "1", "--format", "csv"}, 0, seedOne, ""},
      {{"--count=1", "--seed=1", "--format=csv"}, 0, seedOne, ""},
      {{"--cou=1", "--see=1", "--fo=csv"}, 0, seedOne, ""},
      {{"-F", "csv", "-s1", "-n", "1"}, 0, seedOne, ""},
      {{"--help"}, 0, help, ""},
      {{"-h"}, 0, help, ""},
      {{"--he"}, 0, help, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--vers"}, 0, version, ""},
      {{"-n1", "-F", "csv", "-s", "1", "--"}, 0, seedOne, ""},
      // Identity 3 of seed 1 alone, and as the second of two shards of three.
      {{"-s1", "-n1", "--first=3", "-Fcsv", "--fields=id,first_name,zip"},
       0,
       "id,first_name,zip\n3,Tammy,12206\n",
       ""},
      {{"-s1", "-n3", "--shard=3/3", "-Fcsv", "--fields=id,first_name,zip"},
       0,
       "3,Tammy,12206\n",
       ""},
      // --male makes no sex draw, so the first identity is not the unsexed one's.
      {{"-s1", "--count=1", "--format=json", "--male"},
       0,
       "{\"first_name\":\"Keith\",\"last_name\":\"Hopkins\",\"sex\":\"male\",\"street\":\"1105 "
       "Mountainview Dr.\",\"city\":\"Tucson\",\"state\":\"AZ\",\"zip\":\"85741\",\"phone\":"
       "\"(520) 659-8223\",\"birth_date\":\"1964-06-01\",\"card_number\":\"0044 3026 1285 "
       "8724\"}\n",
       ""},
      {{"--foo"}, 2, "", usage("unrecognized option '--foo'")},
      {{"-x"}, 2, "", usage("invalid option -- 'x'")},
      {{"--count"}, 2, "", usage("option '--count' requires an argument")},
      {{"-n"}, 2, "", usage("option requires an argument -- 'n'")},
      {{"--f", "-n1"},
       2,
       "",
       usage(
           "option '--f' is ambiguous; possibilities: '--female' '--format' '--fields' '--first'")},
      {{"--help=1"}, 2, "", usage("option '--help' doesn't allow an argument")},
      {{"-n", "0"}, 2, "", usage("invalid count '0': it must be from 1 to 9223372036854775807")},
      {{"-n", "-3"}, 2, "", usage("invalid count '-3': it must be from 1 to 9223372036854775807")},
      {{"-n", "9223372036854775808"},
       2,
       "",
       usage("invalid count '9223372036854775808': it must be from 1 to 9223372036854775807")},
      {{"-n", "ten"}, 2, "", usage("invalid count 'ten': not a whole number")},
      {{"-n1", "--format=xml"},
       2,
       "",
       usage("invalid format 'xml': it must be text, csv, tsv, json, json-array, sql or psql")},
      {{"-n1", "-Fsql", "--table=x; DROP TABLE y"},
       2,
       "",
       usage("invalid table name 'x; DROP TABLE y': it must be letters, digits and '_', not "
             "starting with a digit, at most 63 bytes")},
      {{"-n1", "-Fcsv", "--fields=id,"},
       2,
       "",
       usage("invalid field list 'id,': an empty field name")},
      {{"-n1", "-Fcsv", "--fields=id;zip"},
       2,
       "",
       usage("unknown field 'id;zip'; the fields are: id, first_name, last_name, sex, email, "
             "street, city, state, zip, phone, birth_date, card_number, county, latitude, "
             "longitude, uuid")},
      {{"-n1", "--fields=id"},
       2,
       "",
       usage("--fields applies to csv, tsv, json, json-array, sql and psql, not to text")},
      {{"-n", "\x1b[31mRED\x1b]0;TITLE\a"},
       2,
       "",
       usage("invalid count '\\033[31mRED\\033]0;TITLE\\a': not a whole number")},
      {{"-n", "1\n2"}, 2, "", usage("invalid count '1\\n2': not a whole number")},
      {{"--seed=abc"}, 2, "", usage("invalid seed 'abc': not a whole number")},
      {{"foo"}, 2, "", usage("extra operand 'foo'")},
      {{"-s1", "-n4", "--shard=0/4"}, 2, "", usage("invalid shard '0/4': K must be from 1 to 4")},
      {{"-s1", "-n4", "--shard=5/4"}, 2, "", usage("invalid shard '5/4': K must be from 1 to 4")},
      {{"-s1", "-n4", "--shard=1/0"},
       2,
       "",
       usage("invalid shard '1/0': there must be at least 1 part")},
      {{"-s1", "-n4", "--shard=a/b"},
       2,
       "",
       usage("invalid shard 'a/b': it must be K/N, the K-th of N parts, K and N whole numbers "
             "from 1 to 9223372036854775807")},
      {{"-s1", "-n4", "--first=0"},
       2,
       "",
       usage("invalid first identity '0': it must be from 1 to 9223372036854775807")},
      // Without a seed, a batch further along draws one like any other; its ids start at K.
      {{"-n2", "--first=5", "-Fcsv", "--fields=id"}, 0, "id\n5\n6\n", ""},
      {{"-n4", "--shard=1/2"},
       2,
       "",
       usage("--shard needs --seed: without one, each run draws a seed of its own")},
      {{"-n1", "-m", "-f"}, 2, "", usage("--male and --female cannot be used together")},
      {{"-m"}, 2, "", usage("--male needs --count")},
      {{"-f"}, 2, "", usage("--female needs --count")},
      {{"-F", "csv"}, 2, "", usage("--format needs --count")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult result = run(c.args);
    EXPECT_EQ(result.status.shellStatus(), c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(CommandLineE2eTest, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  const RunResult first = run({"--seed", "5", "-n", "2000", "-F", "json"});
  const RunResult again = run({"--seed", "5", "-n", "2000", "-F", "json"});
  const RunResult other = run({"--seed", "6", "-n", "2000", "-F", "json"});
  ASSERT_EQ(first.status.shellStatus(), 0);
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out);
}

TEST(CommandLineE2eTest, TwoUnseededRunsStartedAtOnceDiffer) {
  const TempDir dir;
  const std::string a = (dir.path() / "a").string();
  const std::string b = (dir.path() / "b").string();
  const RunResult result =
      shell("$vorlix -n 20 -F csv > " + a + " & $vorlix -n 20 -F csv > " + b + "; wait");
  ASSERT_EQ(result.status.shellStatus(), 0) << result.err;
  const std::string first = dir.read("a");
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 21);
  EXPECT_NE(first, dir.read("b"));
}

// Choice 1, Enter, choice 6: one male record.
RunResult seededSession(const std::string& seed) {
  RunOptions options;
  options.input.push_back({"", "1\n\n6\n"});
  return run({"--seed", seed}, options);
}

TEST(CommandLineE2eTest, ASeededInteractiveSessionShowsTheSameRecordEveryTime) {
  const RunResult first = seededSession("3");
  const RunResult again = seededSession("3");
  ASSERT_EQ(first.status.shellStatus(), 0);
  ASSERT_NE(first.out.find("Your Personal Info."), std::string::npos);
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, seededSession("4").out);
  // The menu's first male record is the batch's first male identity of the same seed.
  const RunResult batch = run({"--seed", "3", "-n", "1", "--male"});
  EXPECT_NE(first.out.find("\n" + batch.out + "\n"), std::string::npos) << batch.out;
}

// The k-th record of a seeded session is identity k of the seed with the record's sex, as a
// batch that starts there shows it.
TEST(CommandLineE2eTest, TheKthRecordOfASeededSessionIsIdentityKOfTheSeed) {
  RunOptions options;
  options.input.push_back({"", "1\n\n2\n\n3\n\n1\n\n6\n"});
  const RunResult session = run({"--seed", "9"}, options);
  ASSERT_EQ(session.status.shellStatus(), 0);
  const std::pair<const char*, const char*> records[] = {
      {"1", "--male"}, {"2", "--female"}, {"3", "--male"}};
  std::size_t from = 0;
  for (const auto& [k, sex] : records) {
    SCOPED_TRACE(k);
    const RunResult identity = run({"-s", "9", "--first", k, "-n", "1", sex});
    ASSERT_EQ(identity.status.shellStatus(), 0);
    const std::size_t at = session.out.find("\n" + identity.out + "\n", from);
    ASSERT_NE(at, std::string::npos) << identity.out;
    from = at + identity.out.size();
  }
}

TEST(CommandLineE2eTest, AReaderThatGoesAwayEndsTheBatchAtOnceAndQuietly) {
  const RunResult result =
      shell("$vorlix -n 9223372036854775807 -F csv | head -1; echo \"${PIPESTATUS[0]}\"");
  ASSERT_FALSE(result.status.timedOut);
  EXPECT_EQ(result.out, csvHeader + std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(result.err, "");
}

TEST(CommandLineE2eTest, OutputThatCannotBeWrittenGivesStatusOneAndTheReason) {
  for (const std::string args :
       {"-n 10", "-n 10 -F json", "-n 10 -F tsv", "-n 10 -F sql", "--help", "--version"}) {
    SCOPED_TRACE(args);
    const RunResult result = shell("$vorlix " + args + " > /dev/full");
    EXPECT_EQ(result.status.shellStatus(), 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vorlix: cannot write output: No space left on device\n");
  }
}

// The program with standard error on a pseudo-terminal and standard output to /dev/null.
class ProgressOnATerminal {
 public:
  /// Where the program's standard output goes.
  struct Setup {
    int columns = 80;
    /// The descriptor standard output is put on: /dev/null when -1, the terminal when -2.
    int output = -1;
    /// SIGPIPE ignored, so that a reader going away is a write error.
    bool ignorePipe = false;
  };
  static constexpr int onTheTerminal = -2;

  explicit ProgressOnATerminal(const std::vector<std::string>& args)
      : ProgressOnATerminal(args, Setup{}) {}
  ProgressOnATerminal(const std::vector<std::string>& args, Setup setup) {
    terminal_.resize(25, setup.columns);
    std::vector<std::string> argv{programPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      const int output = setup.output == onTheTerminal ? terminal_.slave()
                         : setup.output < 0            ? null
                                                       : setup.output;
      if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
          ::dup2(terminal_.slave(), STDERR_FILENO) < 0) {
        ::_exit(126);
      }
      ::signal(SIGPIPE, setup.ignorePipe ? SIG_IGN : SIG_DFL);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
  }
  ~ProgressOnATerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  /// Everything written to the terminal until `done` holds of it or `deadline` passes.
  template <typename Done>
  std::string readUntil(Done done, std::chrono::steady_clock::time_point deadline) {
    while (!done(seen_) && std::chrono::steady_clock::now() < deadline) {
      seen_ += terminal_.output(milliseconds(100));
    }
    return seen_;
  }

  /// What scanFor saw.
  struct Scan {
    bool found = false;
    std::size_t bytes = 0;
  };
  /// Reads the terminal for `time`, keeping nothing of it but whether `pattern` came by.
  Scan scanFor(std::string_view pattern, std::chrono::milliseconds time) {
    Scan scan;
    std::string tail;
    const auto end = std::chrono::steady_clock::now() + time;
    while (!scan.found && std::chrono::steady_clock::now() < end) {
      // One read at a time: the output comes without a pause, which output() waits for.
      pollfd readable{terminal_.master(), POLLIN, 0};
      if (::poll(&readable, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(terminal_.master(), buffer, sizeof buffer);
      if (got <= 0) break;
      scan.bytes += static_cast<std::size_t>(got);
      tail.append(buffer, static_cast<std::size_t>(got));
      scan.found = tail.find(pattern) != std::string::npos;
      if (tail.size() > pattern.size()) tail.erase(0, tail.size() - pattern.size());
    }
    return scan;
  }

  /// Sends `signal` to the program.
  void signal(int signal) { ::kill(pid_, signal); }

  /// The exit status once the program has ended.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  /// What the terminal shows after the program has ended.
  std::string rest() { return seen_ += terminal_.output(milliseconds(100)); }

 private:
  PseudoTerminal terminal_;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string seen_;
};

bool showsProgress(const std::string& seen) { return seen.find(" a second") != std::string::npos; }

// The rate of the last progress line in `seen`.
std::uint64_t lastRate(const std::string& seen) {
  const std::size_t end = seen.rfind(" a second");
  const std::size_t start = seen.rfind(' ', end - 1) + 1;
  return std::stoull(seen.substr(start, end - start));
}

TEST(CommandLineE2eTest, ALongBatchShowsItsProgressOnATerminalAndErasesItAtTheEnd) {
  std::uint64_t rate = 0;
  {
    const auto start = std::chrono::steady_clock::now();
    ProgressOnATerminal endless({"-n", "9223372036854775807", "-F", "csv"});
    const std::string shown = endless.readUntil(showsProgress, start + std::chrono::seconds(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_TRUE(shown.starts_with("\r")) << shown;
    EXPECT_NE(shown.find(" of 9223372036854775807 identities (0%), "), std::string::npos) << shown;
    rate = lastRate(shown);
  }
  // A batch of about three seconds at the rate this build runs at ends with its line erased.
  const std::string count = std::to_string(3 * rate);
  ProgressOnATerminal batch({"-n", count, "-F", "csv"});
  EXPECT_EQ(batch.wait(), 0);
  const std::string shown = batch.rest();
  ASSERT_TRUE(showsProgress(shown)) << shown;
  const std::size_t lastLine = shown.rfind('\r', shown.size() - 2);
  const std::string erased = shown.substr(lastLine);
  EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r");
  EXPECT_GE(erased.size() - 2, (" of " + count + " identities (100%), 1 a second").size());
  EXPECT_NE(shown.find(" of " + count + " identities ("), std::string::npos) << shown;
}

// At 30 columns a full line would wrap, and each carriage return would then leave a row behind.
TEST(CommandLineE2eTest, TheProgressLineFitsANarrowTerminal) {
  const auto start = std::chrono::steady_clock::now();
  ProgressOnATerminal endless({"-n", "999999999", "-F", "csv"}, {.columns = 30});
  // Three lines at least, a tenth of a second apart.
  const std::string shown = endless.readUntil(
      [](const std::string& seen) { return std::count(seen.begin(), seen.end(), '\r') >= 3; },
      start + std::chrono::seconds(30));
  ASSERT_GE(std::count(shown.begin(), shown.end(), '\r'), 3) << shown;
  std::size_t from = 0;
  while ((from = shown.find('\r', from)) != std::string::npos) {
    const std::size_t to = std::min(shown.find('\r', from + 1), shown.size());
    EXPECT_LT(to - from - 1, 30u) << shown.substr(from, to - from);
    from = to;
  }
  // The rate is what is left out first.
  EXPECT_NE(shown.find(" of 999999999 ("), std::string::npos) << shown;
  EXPECT_EQ(shown.find(" a second"), std::string::npos) << shown;
}

// When the output goes to the terminal too, a progress line would be mixed into it.
TEST(CommandLineE2eTest, NoProgressWhenStandardOutputIsATerminalToo) {
  ProgressOnATerminal endless({"-n", "9223372036854775807", "-F", "csv"},
                              {.output = ProgressOnATerminal::onTheTerminal});
  // Well past the second after which a line would show, reading all the while.
  const ProgressOnATerminal::Scan scan =
      endless.scanFor(" a second", std::chrono::milliseconds(2'500));
  EXPECT_GT(scan.bytes, 100'000u) << "the batch hardly wrote";
  EXPECT_FALSE(scan.found);
}

// A write error after the line has shown: the line is erased first, so the message stands on a
// line of its own.
TEST(CommandLineE2eTest, TheProgressLineIsErasedBeforeAnErrorMessage) {
  int pipeEnds[2];
  // Close-on-exec, so that the program holds no read end of its own.
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  Descriptor reader(pipeEnds[0]);
  Descriptor writer(pipeEnds[1]);
  const auto start = std::chrono::steady_clock::now();
  ProgressOnATerminal batch({"-n", "9223372036854775807", "-F", "csv"},
                            {.output = writer.get(), .ignorePipe = true});
  writer.reset();
  // The batch goes on while its output is read, until its line shows; then the reader goes.
  std::atomic<bool> reading = true;
  std::thread drain([&] {
    char buffer[65536];
    while (reading && ::read(reader.get(), buffer, sizeof buffer) > 0) {
    }
  });
  const std::string shown = batch.readUntil(showsProgress, start + std::chrono::seconds(30));
  reading = false;
  drain.join();
  reader.reset();
  EXPECT_EQ(batch.wait(), 1);
  const std::string all = batch.rest();
  ASSERT_TRUE(showsProgress(all)) << all;
  const std::string message = "vorlix: cannot write output: Broken pipe";
  const std::size_t at = all.find(message);
  ASSERT_NE(at, std::string::npos) << all;
  // Just before it: blanks over the last line, between carriage returns.
  const std::size_t erase = all.rfind('\r', at - 2);
  ASSERT_NE(erase, std::string::npos);
  const std::string erased = all.substr(erase, at - erase);
  EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r") << all;
}

TEST(CommandLineE2eTest, ABatchOverWithinASecondShowsNoProgress) {
  ProgressOnATerminal batch({"-n", "10", "-F", "csv"});
  EXPECT_EQ(batch.wait(), 0);
  EXPECT_EQ(batch.rest(), "");
}

TEST(CommandLineE2eTest, NoProgressWhenStandardErrorIsNotATerminal) {
  RunOptions options;
  options.stdoutPath = "/dev/null";
  options.timeout = milliseconds(2'500);
  const RunResult result = run({"-n", "9223372036854775807", "-F", "csv"}, options);
  EXPECT_TRUE(result.status.timedOut);
  EXPECT_EQ(result.err, "");
}

// The largest count a batch takes: a batch that runs until something ends it.
const std::string endless = "9223372036854775807";

// The seed line that --verbose writes.
const std::regex seedLine("vorlix: seed ([0-9]+)\n");

TEST(CommandLineE2eTest, VerboseTellsTheSeedOnStandardErrorBeforeTheFirstIdentity) {
  // Standard output and standard error into one pipe: the seed line comes first.
  const RunResult both = shell("$vorlix -v -s 5 -n 3 -F csv --fields=id 2>&1");
  EXPECT_EQ(both.status.shellStatus(), 0);
  EXPECT_EQ(both.out, "vorlix: seed 5\nid\n1\n2\n3\n");
  // Apart, the identities alone on standard output and the seed alone on standard error.
  const RunResult apart = run({"-v", "-s", "5", "-n", "3", "-F", "csv", "--fields=id"});
  EXPECT_EQ(apart.status.shellStatus(), 0);
  EXPECT_EQ(apart.out, "id\n1\n2\n3\n");
  EXPECT_EQ(apart.err, "vorlix: seed 5\n");
  // A seed drawn afresh, told, makes the same batch again.
  const RunResult drawn = run({"-v", "-n", "50", "-F", "csv"});
  std::smatch told;
  ASSERT_TRUE(std::regex_match(drawn.err, told, seedLine)) << drawn.err;
  EXPECT_EQ(drawn.out.find("seed"), std::string::npos);
  EXPECT_EQ(run({"-s", told[1].str(), "-n", "50", "-F", "csv"}).out, drawn.out);
}

// The seed is told before the batch starts, so a batch cut short has told it all the same:
// by a reader that leaves after one byte, or by output that cannot be written.
TEST(CommandLineE2eTest, ABatchCutShortHasToldItsSeed) {
  struct Cut {
    std::string script;  // ERR is where standard error goes
    int status;
    std::string afterSeed;  // on standard error after the seed line
  };
  const std::vector<Cut> cuts = {
      {"$vorlix -v -n " + endless + " -F csv 2>ERR | head -c1 >/dev/null; exit ${PIPESTATUS[0]}",
       128 + SIGPIPE, ""},
      {"$vorlix -v -n 100000 -F csv 2>ERR >/dev/full", 1,
       "vorlix: cannot write output: No space left on device\n"},
  };
  for (const std::string jobs : {"1", "8"}) {
    for (const Cut& cut : cuts) {
      SCOPED_TRACE(cut.script + " with -j " + jobs);
      const TempDir dir;
      std::string script =
          std::regex_replace(cut.script, std::regex("ERR"), (dir.path() / "err").string());
      script = std::regex_replace(script, std::regex("-v "), "-v -j " + jobs + " ");
      const RunResult result = shell(script);
      EXPECT_EQ(result.status.shellStatus(), cut.status);
      const std::string err = dir.read("err");
      std::smatch told;
      ASSERT_TRUE(err.ends_with(cut.afterSeed)) << err;
      const std::string seed = err.substr(0, err.size() - cut.afterSeed.size());
      EXPECT_TRUE(std::regex_match(seed, told, seedLine)) << err;
    }
  }
}

// Seeds drawn evenly from 64 bits: among 200, one at least 2^32 and one at least 2^63 are all
// but certain (each missing with a chance of 2^-200 or less), and two the same all but ruled out.
TEST(CommandLineE2eTest, AnUnseededBatchDrawsItsSeedFromAll64Bits) {
  constexpr int batches = 200;
  const RunResult told = shell("for i in $(seq " + std::to_string(batches) +
                                   "); do $vorlix -v -n 1 -F csv --fields=id 2>&1 >/dev/null; "
                                   "done",
                               milliseconds(30'000));
  ASSERT_EQ(told.status.shellStatus(), 0) << told.err;
  std::vector<std::uint64_t> seeds;
  std::istringstream lines(told.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch seed;
    const std::string withEnd = line + "\n";
    ASSERT_TRUE(std::regex_match(withEnd, seed, seedLine)) << line;
    seeds.push_back(std::stoull(seed[1].str()));
  }
  ASSERT_EQ(seeds.size(), static_cast<std::size_t>(batches));
  const auto atLeast = [&](std::uint64_t bound) {
    return std::count_if(seeds.begin(), seeds.end(),
                         [&](std::uint64_t seed) { return seed >= bound; });
  };
  EXPECT_GT(atLeast(std::uint64_t{1} << 32), 0) << "every seed below 2^32";
  EXPECT_GT(atLeast(std::uint64_t{1} << 63), 0) << "every seed below 2^63";
  EXPECT_EQ(std::set<std::uint64_t>(seeds.begin(), seeds.end()).size(), seeds.size());
}

// What one progress line says.
struct ProgressCounts {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t percent = 0;
};

// The progress lines in `seen`, each the text after a carriage return, with the blanks that
// follow a shorter line; blanks alone (an erase) are no line. What reads otherwise goes to
// `unreadable`.
std::vector<ProgressCounts> progressLines(const std::string& seen,
                                          std::vector<std::string>& unreadable) {
  static const std::regex line(
      "([0-9]+) of ([0-9]+) identities \\(([0-9]+)%\\), [0-9]+ a second *");
  std::vector<ProgressCounts> lines;
  std::size_t from = 0;
  while (from < seen.size()) {
    const std::size_t to = std::min(seen.find('\r', from + 1), seen.size());
    const std::string text = seen.substr(from + 1, to - from - 1);
    from = to;
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    std::smatch counts;
    if (!std::regex_match(text, counts, line)) {
      unreadable.push_back(text);
      continue;
    }
    lines.push_back(
        {std::stoull(counts[1].str()), std::stoull(counts[2].str()), std::stoull(counts[3].str())});
  }
  return lines;
}

// A shard's progress line counts that shard's own identities, from 0 to its size and never
// past 100%, though the shard starts far into the batch. The shards are far too long to end:
// each runs until it has shown a few lines, whatever the machine's speed, and then is stopped.
TEST(CommandLineE2eTest, OnAShardAfterTheFirstTheProgressLineCountsThatShardsOwnIdentities) {
  constexpr std::uint64_t size = 1'000'000'000'000;
  const auto enoughLines = [](const std::string& seen) {
    return std::count(seen.begin(), seen.end(), '\r') >= 3 && showsProgress(seen);
  };
  for (const std::string shard : {"2/3", "3/3"}) {
    SCOPED_TRACE("--shard=" + shard);
    const auto start = std::chrono::steady_clock::now();
    ProgressOnATerminal batch(
        {"-s", "1", "-n", std::to_string(3 * size), "--shard=" + shard, "-F", "csv"});
    const std::string shown = batch.readUntil(enoughLines, start + seconds(30));
    batch.signal(SIGINT);
    EXPECT_EQ(batch.wait(), 128 + SIGINT);
    std::vector<std::string> unreadable;
    const std::vector<ProgressCounts> lines = progressLines(shown, unreadable);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    ASSERT_FALSE(lines.empty()) << shown;
    for (const ProgressCounts& line : lines) {
      EXPECT_EQ(line.total, size);
      EXPECT_LE(line.done, size);
      EXPECT_LE(line.percent, 100u);
      EXPECT_EQ(line.percent, line.done * 100 / size);
    }
  }
}

// Ctrl-C (SIGINT) while the progress line shows: blanks over the line, as long as the longest
// line shown, between carriage returns, and then the signal's own status, 130; with one job and
// with eight.
TEST(CommandLineE2eTest, CtrlCDuringABatchErasesItsProgressLineAndEndsWithStatus130) {
  for (const std::string jobs : {"1", "8"}) {
    SCOPED_TRACE("--jobs=" + jobs);
    const auto start = std::chrono::steady_clock::now();
    ProgressOnATerminal batch({"--jobs=" + jobs, "-n", endless, "-F", "csv"});
    const std::string shown = batch.readUntil(showsProgress, start + seconds(30));
    ASSERT_TRUE(showsProgress(shown)) << shown;
    batch.signal(SIGINT);
    EXPECT_EQ(batch.wait(), 128 + SIGINT);
    const std::string all = batch.rest();
    ASSERT_TRUE(all.size() >= 2 && all.ends_with('\r')) << all;
    const std::string erased = all.substr(all.rfind('\r', all.size() - 2));
    EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r") << all;
    std::vector<std::string> unreadable;
    std::size_t longest = 0;
    std::size_t from = 0;
    while ((from = all.find('\r', from)) != std::string::npos) {
      const std::size_t to = std::min(all.find('\r', from + 1), all.size());
      const std::string text = all.substr(from + 1, to - from - 1);
      longest = std::max(longest, text.find_last_not_of(' ') + 1);
      from = to;
    }
    EXPECT_GE(erased.size() - 2, longest) << all;
  }
}

// Eight jobs end a batch as one does: output that cannot be written, a reader that leaves after
// one byte and SIGINT in the middle of the batch give the same status and message.
TEST(CommandLineE2eTest, EightJobsEndABatchAsOneDoes) {
  struct Ending {
    std::string name;
    std::function<RunResult(const std::string& jobs)> run;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Ending> endings = {
      // Enough identities for many runs, so that the workers have started.
      {"/dev/full",
       [](const std::string& jobs) {
         return shell("$vorlix -j " + jobs + " -n 100000 -F csv > /dev/full");
       },
       1, "", "vorlix: cannot write output: No space left on device\n"},
      {"| head -c1",
       [](const std::string& jobs) {
         return shell("$vorlix -j " + jobs + " -n " + endless +
                      " -F csv | head -c1; status=${PIPESTATUS[0]}; echo; echo $status");
       },
       0, "f\n" + std::to_string(128 + SIGPIPE) + "\n", ""},
      {"SIGINT",
       [](const std::string& jobs) {
         RunOptions options;
         options.signal = SIGINT;
         options.signalAfterBytes = 1 << 20;
         const RunResult result = run({"-j", jobs, "-n", endless, "-F", "csv"}, options);
         // Whatever it wrote before the signal is no part of how it ended.
         return RunResult{"", result.err, result.status, result.elapsed};
       },
       128 + SIGINT, "", ""},
  };
  for (const Ending& ending : endings) {
    for (const std::string jobs : {"1", "8"}) {
      SCOPED_TRACE(ending.name + " with -j " + jobs);
      const RunResult result = ending.run(jobs);
      EXPECT_FALSE(result.status.timedOut);
      EXPECT_EQ(result.status.shellStatus(), ending.status);
      EXPECT_EQ(result.out, ending.out);
      EXPECT_EQ(result.err, ending.err);
    }
  }
}

// The output is the same bytes for any number of jobs, the default among them, in every format,
// for a whole batch, one started far along (--first), a shard, chosen fields and all three.
TEST(CommandLineE2eTest, EveryNumberOfJobsWritesTheSameBytes) {
  const std::vector<std::vector<std::string>> choices = {
      {},
      {"--first=1000000000000"},
      {"--shard=2/3"},
      {"--fields=email,id,zip"},
      {"--first=777", "--shard=3/4", "--fields=card_number,last_name,id"},
  };
  for (const std::string format : {"text", "csv", "tsv", "json", "json-array", "sql", "psql"}) {
    for (const std::vector<std::string>& choice : choices) {
      const bool fields = std::any_of(choice.begin(), choice.end(), [](const std::string& arg) {
        return arg.starts_with("--fields=");
      });
      if (format == "text" && fields) continue;
      // Enough identities for more than one run of the stream in every case, more runs than
      // there are jobs in most; few enough for a sanitizer build on two cores.
      std::vector<std::string> args = {"-s", "3", "-n", "20000", "-F", format};
      args.insert(args.end(), choice.begin(), choice.end());
      SCOPED_TRACE(testing::PrintToString(args));
      // One job makes every run itself, in order, with no thread: the others' reference.
      const auto withJobs = [&](const std::string& jobs) {
        std::vector<std::string> all = args;
        if (!jobs.empty()) all.insert(all.end(), {"--jobs", jobs});
        return run(all);
      };
      const RunResult one = withJobs("1");
      ASSERT_EQ(one.status.shellStatus(), 0) << one.err;
      ASSERT_FALSE(one.out.empty());
      for (const std::string jobs : {"", "2", "3", "8"}) {
        const RunResult result = withJobs(jobs);
        EXPECT_EQ(result.status.shellStatus(), 0) << result.err;
        // Not EXPECT_EQ, which would print megabytes.
        EXPECT_TRUE(result.out == one.out)
            << (jobs.empty() ? "the default" : "--jobs " + jobs) << " differs from --jobs 1";
      }
    }
  }
}

}  // namespace
}  // namespace vorlix::e2e
