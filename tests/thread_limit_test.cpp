// A batch whose worker threads the system will not all start: the program run under a limit on
// the processes and threads of its user (RLIMIT_NPROC, as prlimit --nproc sets it). It must say
// how many it asked for and why they could not start, with status 1 and nothing on standard
// output, not write half a batch.
//
// Every task of a user counts against that limit, on the whole machine, so the program runs as a
// user whose tasks are its own alone: as root (who is not held to the limit at all), under a
// user id that no one has, one for each run of this test (setpriv); as anyone else, in a user
// namespace of its own (unshare --user), where the count starts again from its own tasks. Then
// a limit of L lets the program run its main thread and L - 1 workers, every time.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/process.h"

namespace vorlix::e2e {
namespace {

// A copy of the program that a user id no one has can run: the build tree may lie under a
// directory that only its owner may enter, as root's home and mktemp's directories are.
class CopyForAnyone {
 public:
  CopyForAnyone() {
    namespace fs = std::filesystem;
    std::string directory = (fs::temp_directory_path() / "vorlix-limit-XXXXXX").string();
    if (::mkdtemp(directory.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = directory;
    path_ = directory_ / "vorlix";
    fs::copy_file(programPath(), path_);
    constexpr auto anyoneRuns = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
    fs::permissions(directory_, anyoneRuns);
    fs::permissions(path_, anyoneRuns);
  }
  ~CopyForAnyone() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  CopyForAnyone(const CopyForAnyone&) = delete;
  CopyForAnyone& operator=(const CopyForAnyone&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path directory_;
  std::filesystem::path path_;
};

// The program with `args`, allowed `limit` tasks (threads and processes) in all.
RunResult runLimited(unsigned limit, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  std::optional<CopyForAnyone> copy;
  if (::geteuid() == 0) {
    const std::string user = std::to_string(2'000'000'000 + ::getpid());
    argv = {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"};
    copy.emplace();
  } else {
    argv = {"unshare", "--user"};
  }
  // LeakSanitizer looks for leaks from a task of its own, which the limit would not let it
  // start; the sanitizers' other checks stay on.
  const char* sanitizer = ::getenv("ASAN_OPTIONS");
  argv.push_back("env");
  argv.push_back("ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                 (sanitizer ? ":" : "") + "detect_leaks=0");
  argv.push_back("prlimit");
  argv.push_back("--nproc=" + std::to_string(limit));
  argv.push_back(copy ? copy->path() : programPath());
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout = std::chrono::seconds(60);
  return runProcess(argv, options);
}

RunResult runFree(const std::vector<std::string>& args) {
  std::vector<std::string> argv{programPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout = std::chrono::seconds(60);
  return runProcess(argv, options);
}

TEST(ThreadLimitE2eTest, ABatchThatCannotStartItsWorkersSaysHowManyAndWritesNothing) {
  struct Case {
    unsigned limit;
    std::vector<std::string> args;
    std::string err;  // empty: the batch is written whole, as without the limit
  };
  const std::string why = " worker threads: Resource temporarily unavailable\n";
  // A million identities make thousands of runs, enough for every worker asked for.
  const Case cases[] = {
      // No worker can start; then two can, and the third cannot.
      {1, {"-n", "1000000", "-s", "1", "-j", "200"}, "vorlix: cannot start 200" + why},
      {3,
       {"-n", "1000000", "-s", "1", "-F", "json-array", "-j", "8"},
       "vorlix: cannot start 8" + why},
      {3,
       {"-n", "1000000", "-F", "psql", "--first", "5", "-j", "3"},
       "vorlix: cannot start 3" + why},
      // Within the limit, which has room for the main thread, the workers and the thread of its
      // own that ThreadSanitizer starts: the limit is what stops the workers above. One job
      // starts none.
      {4, {"-n", "100000", "-s", "2", "-F", "csv", "-j", "2"}, ""},
      {1, {"-n", "100000", "-s", "3", "-F", "sql", "-j", "1"}, ""},
  };
  for (const Case& c : cases) {
    std::string shown = "limit " + std::to_string(c.limit) + ":";
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const RunResult limited = runLimited(c.limit, c.args);
    ASSERT_FALSE(limited.status.timedOut);
    if (c.err.empty()) {
      const RunResult free = runFree(c.args);
      EXPECT_EQ(limited.err, "");
      EXPECT_EQ(limited.status.shellStatus(), 0);
      EXPECT_EQ(free.status.shellStatus(), 0);
      EXPECT_GT(limited.out.size(), 1'000'000u);
      EXPECT_TRUE(limited.out == free.out) << "the batch under the limit is not the batch";
    } else {
      EXPECT_EQ(limited.err, c.err);
      EXPECT_EQ(limited.status.shellStatus(), 1);
      EXPECT_EQ(limited.out, "");
    }
  }
}

}  // namespace
}  // namespace vorlix::e2e
