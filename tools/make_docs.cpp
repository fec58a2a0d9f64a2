// Makes the manual page, the bash completion or the package's description from its template and
// the program's tables (tools/docs.h); the build runs it for each:
//
//   vorlix_make_docs manual-page packaging/vorlix.1.in vorlix.1
//   vorlix_make_docs completion packaging/vorlix.bash-completion.in vorlix.bash-completion
//   vorlix_make_docs description packaging/description.in description
//
// It writes the output beside its place and renames it there only once it is whole, so that a
// failed run leaves no half-written file for the build to take as up to date.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/docs.h"

namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  if (!in) throw vorlix::docs::DocsError("cannot read " + path);
  return contents.str();
}

void writeWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw vorlix::docs::DocsError("cannot write " + partial);
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    throw vorlix::docs::DocsError("cannot rename " + partial + " to " + path);
  }
}

}  // namespace

// What it makes, by the word that names it.
struct Maker {
  std::string_view what;
  std::string (*make)(std::string_view templateText);
};
constexpr Maker makers[] = {
    {"manual-page", vorlix::docs::manualPage},
    {"completion", vorlix::docs::completionScript},
    {"description", vorlix::docs::packageDescription},
};

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " manual-page|completion|description TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string_view what = argv[1];
  const Maker* maker = nullptr;
  for (const Maker& each : makers) {
    if (each.what == what) maker = &each;
  }
  if (maker == nullptr) {
    std::cerr << argv[0] << ": '" << what
              << "' is none of manual-page, completion and description\n";
    return 2;
  }
  try {
    writeWhole(argv[3], maker->make(contentsOf(argv[2])));
  } catch (const vorlix::docs::DocsError& error) {
    std::cerr << argv[0] << ": " << argv[2] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
