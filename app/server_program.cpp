/*
 * Builds the server's path from the running program's own path, and starts nothing itself.
 */
#include "app/server_program.h"

#include <unistd.h>

#include <array>

namespace vorlix {

std::string serverProgramBeside(std::string_view program, std::string_view relativeDirectory) {
  const std::size_t slash = program.rfind('/');
  // No slash gives "."; "/vorlix" gives an empty directory, and so "/vorlix-serve".
  const std::string directory(slash == std::string_view::npos ? "." : program.substr(0, slash));
  const std::string beside = directory + "/" + std::string(serverProgramName);
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return directory + "/" + std::string(relativeDirectory) + "/" + std::string(serverProgramName);
}

std::string serverProgram() {
  std::array<char, 4096> path{};
  // readlink adds no terminating null, so its result sets the length; on failure the bare name
  // leads to the current directory.
  const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  const std::string_view self =
      size > 0 ? std::string_view(path.data(), static_cast<std::size_t>(size)) : "vorlix";
  return serverProgramBeside(self, VORLIX_SERVER_DIRECTORY);
}

}  // namespace vorlix
