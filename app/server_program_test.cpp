#include "app/server_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/temp_dir.h"

namespace vorlix {
namespace {

// The server beside the program, as in the build tree, comes first; otherwise the one where an
// install puts it, relative to the program's directory.
TEST(ServerProgramTest, TheServerIsFoundBesideTheProgramOrWhereAnInstallPutsIt) {
  const e2e::TempDir tree;
  const std::string bin = tree.path().string() + "/bin";
  ::mkdir(bin.c_str(), 0755);
  EXPECT_EQ(serverProgramBeside(bin + "/vorlix", "../libexec/vorlix"),
            bin + "/../libexec/vorlix/vorlix-serve");
  const std::string beside = bin + "/vorlix-serve";
  std::ofstream(beside) << "#!/bin/sh\n";
  ::chmod(beside.c_str(), 0755);
  EXPECT_EQ(serverProgramBeside(bin + "/vorlix", "../libexec/vorlix"), beside);
  // A file there that cannot be run is not the server.
  ::chmod(beside.c_str(), 0644);
  EXPECT_EQ(serverProgramBeside(bin + "/vorlix", "../libexec/vorlix"),
            bin + "/../libexec/vorlix/vorlix-serve");
  EXPECT_EQ(serverProgramBeside("vorlix", "x"), "./x/vorlix-serve");
}

}  // namespace
}  // namespace vorlix
