#pragma once

// The us data set's TSV files as committed, read whole, for tests that hold the embedded
// tables to them. VORLIX_US_DATA_DIR names their folder.

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlix {

/// One table file: its header's column names and its rows, each split at its tabs.
struct TableFile {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  /// Where column `name` stands; throws when there is none.
  std::size_t column(const std::string& name) const {
    for (std::size_t at = 0; at < header.size(); ++at) {
      if (header[at] == name) return at;
    }
    throw std::runtime_error("no column " + name);
  }
};

inline std::vector<std::string> splitAtTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  if (!line.empty() && line.back() == '\t') parts.emplace_back();
  return parts;
}

/// The file `name` of the us tables' folder.
inline TableFile readTableFile(const std::string& name) {
  const std::string path = std::string(VORLIX_US_DATA_DIR) + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  TableFile file;
  std::string line;
  std::getline(in, line);
  file.header = splitAtTabs(line);
  while (std::getline(in, line)) file.rows.push_back(splitAtTabs(line));
  return file;
}

}  // namespace vorlix
