// Turns the us data set's TSV tables into C++ that the program embeds: a header of facts and
// declarations, and one source file of plain arrays for each table, so the program reads no
// file at run time and its tables need no relocation at start-up.
//
//   vorlix_embed_tables DATA_DIR OUT_DIR
//
// DATA_DIR holds SCHEMA (one table a line: its name in the program, its TSV file, and
// column:kind for each column it keeps) and the TSV files, each with a header line and the
// alias columns alias_threshold and alias_row. OUT_DIR receives generator/us_tables.h and
// us_tables_<Table>.cpp for each table.
//
// A table is two arrays of plain structs of characters and integers. One is its alias table,
// 8 bytes a column (the threshold and the alias row), read at a uniformly drawn column: kept
// apart from the rows and small, it stays in the processor's caches. The other is its rows,
// each with all its values together, read at the row drawn; the tables list their heavy rows
// first, and a draw lands mostly on those (the alias of a column is a heavy row), so that the
// rows most read share a few cache lines. A column's kind is:
//   text  the value in a fixed slot of the row, zero-padded, the slot its column's longest
//         value rounded up to 8 bytes, and the value's length in a byte of the row;
//   dict  the index of the value in an array of the column's distinct values, each in a slot
//         as for text (for a column of few values that repeat, such as a place's county);
//   i16, u8  an integer of that size.
// For every text column the header says, as constexpr facts, its slot width, its longest value
// and the bytes its values hold; for every integer column its least and greatest value; for
// every table its row count.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Column {
  std::string name;  // as in the TSV header: city_line
  std::string kind;  // text, dict, i16, u8
};

struct Table {
  std::string name;  // in the program: Places
  std::string file;
  std::vector<Column> columns;
};

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error("vorlix_embed_tables: " + message);
}

std::vector<std::string> split(std::string_view line, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(separator, start);
    parts.emplace_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string> linesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') fail(path.string() + ": a CR line end");
    lines.push_back(line);
  }
  return lines;
}

std::vector<Table> readSchema(const std::filesystem::path& path) {
  std::vector<Table> tables;
  for (const std::string& line : linesOf(path)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != 3)
      fail(path.string() + ": a line of " + std::to_string(fields.size()) + " fields: " + line);
    Table table{fields[0], fields[1], {}};
    for (const std::string& column : split(fields[2], ' ')) {
      const std::size_t colon = column.find(':');
      if (colon == std::string::npos) fail(path.string() + ": a column without a kind: " + column);
      table.columns.push_back({column.substr(0, colon), column.substr(colon + 1)});
    }
    tables.push_back(table);
  }
  return tables;
}

// city_line -> CityLine
std::string typeName(const std::string& column) {
  std::string name;
  bool upper = true;
  for (const char c : column) {
    if (c == '_') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return name;
}

long long integerOf(const std::string& text, const std::string& where) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    fail(where + ": not an integer: \"" + text + "\"");
  }
  return value;
}

// Bytes as they stand in a C++ string literal: printable ASCII as it is, others as three-digit
// octal escapes, which never run into the character after them.
void appendLiteral(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
}

std::string literal(std::string_view bytes) {
  std::string out = "\"";
  appendLiteral(out, bytes);
  return out + "\"";
}

std::size_t slotFor(std::size_t longest) { return (std::max<std::size_t>(longest, 1) + 7) / 8 * 8; }

// A text in a slot of `slot` bytes as an initialiser: a string literal, whose missing bytes
// are zeros, or for a text that fills its slot (leaving no room for a literal's closing zero)
// a list of its characters.
std::string slotInitialiser(const std::string& value, std::size_t slot) {
  if (value.size() < slot) return literal(value);
  std::string list = "{";
  for (const char c : value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "'\\%03o',", static_cast<unsigned char>(c));
    list += escape;
  }
  return list + "}";
}

// The tables go into a section of their own, .lrodata, which the linker lays out after
// everything else the program holds, so that the pages the interactive program reads (its
// lists, its texts) lie far from the tables' megabytes and no read of them brings a table's
// pages in with it.
constexpr std::string_view farSection = "[[gnu::section(\".lrodata.vorlix\")]]";

struct TextFacts {
  std::size_t slot;
  std::size_t longest;
  std::string bytes;  // the distinct bytes, in order
};

TextFacts factsOf(const std::vector<std::string>& values) {
  std::size_t longest = 0;
  std::set<unsigned char> bytes;
  for (const std::string& value : values) {
    if (value.size() > std::numeric_limits<std::uint8_t>::max()) fail("a value over 255 bytes");
    longest = std::max(longest, value.size());
    for (const char c : value) {
      if (c == '\0') fail("a value holds a zero byte, which pads the slots");
      bytes.insert(static_cast<unsigned char>(c));
    }
  }
  return {slotFor(longest), longest, std::string(bytes.begin(), bytes.end())};
}

std::string textFactsDeclaration(const TextFacts& facts) {
  return "    static constexpr std::size_t slot = " + std::to_string(facts.slot) +
         ";\n    static constexpr std::size_t longest = " + std::to_string(facts.longest) +
         ";\n    static constexpr std::string_view bytes = " + literal(facts.bytes) + ";\n";
}

void write(const std::filesystem::path& path, const std::string& text) {
  // Written only when changed, so that a build that remakes the tables to the same bytes
  // recompiles nothing.
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) fail("cannot write " + path.string());
}

// The header's part and the source file of one table.
std::pair<std::string, std::string> embed(const Table& table, const std::filesystem::path& dir) {
  const std::vector<std::string> lines = linesOf(dir / table.file);
  if (lines.size() < 2) fail(table.file + ": no rows");
  const std::vector<std::string> header = split(lines[0], '\t');
  const auto indexOf = [&](const std::string& name) -> std::size_t {
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) fail(table.file + ": no column " + name);
    return static_cast<std::size_t>(at - header.begin());
  };
  std::vector<std::vector<std::string>> rows;
  for (std::size_t line = 1; line < lines.size(); ++line) {
    rows.push_back(split(lines[line], '\t'));
    if (rows.back().size() != header.size()) {
      fail(table.file + ":" + std::to_string(line + 1) + ": " + std::to_string(rows.back().size()) +
           " fields, the header has " + std::to_string(header.size()));
    }
  }
  const std::size_t count = rows.size();

  // Each row's initialiser, built up column by column, and the alias table's.
  std::vector<std::string> initialisers(count);
  std::vector<std::string> aliasInitialisers(count);
  const std::size_t thresholdAt = indexOf("alias_threshold");
  const std::size_t aliasAt = indexOf("alias_row");
  for (std::size_t k = 0; k < count; ++k) {
    const long long threshold = integerOf(rows[k][thresholdAt], table.file);
    const long long alias = integerOf(rows[k][aliasAt], table.file);
    if (threshold < 0 || threshold > std::numeric_limits<std::uint32_t>::max()) {
      fail(table.file + ": a threshold out of 32 bits");
    }
    if (alias < 0 || static_cast<std::size_t>(alias) >= count) {
      fail(table.file + ": an alias row out of the table");
    }
    aliasInitialisers[k] = std::to_string(threshold) + ", " + std::to_string(alias);
  }

  std::string rowMembers;
  std::string lengthMembers;
  std::string columns;
  std::string body;
  for (const Column& c : table.columns) {
    const std::size_t at = indexOf(c.name);
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(row[at]);
    const std::string type = typeName(c.name);
    std::string member = type;
    member[0] = static_cast<char>(member[0] - 'A' + 'a');
    columns += "  /// Column " + c.name + " (" + c.kind + ").\n  struct " + type + " {\n";
    if (c.kind == "text") {
      const TextFacts facts = factsOf(values);
      rowMembers += "    char " + member + "[" + std::to_string(facts.slot) + "];\n";
      lengthMembers += "    std::uint8_t " + member + "Length;\n";
      for (std::size_t k = 0; k < count; ++k) {
        initialisers[k] +=
            (initialisers[k].empty() ? "" : ", ") + slotInitialiser(values[k], facts.slot);
      }
      columns += "    using Table = " + table.name + ";\n" + textFactsDeclaration(facts) +
                 "    static constexpr auto text = &Row::" + member +
                 ";\n    static constexpr auto length = &Row::" + member + "Length;\n";
      // A city line, "Place, ST 12345", also tells the facts of its place alone: a field that
      // writes the place escapes it only where the place itself needs it, not for the comma
      // that parts it from the state.
      if (c.name == "city_line") {
        std::vector<std::string> places;
        for (const std::string& line : values) {
          const std::size_t comma = line.rfind(", ");
          if (comma == std::string::npos) fail("a city line without its \", \": " + line);
          places.push_back(line.substr(0, comma));
        }
        const TextFacts placeFacts = factsOf(places);
        columns +=
            "    /// The place alone, before the last \", \".\n    struct Place {\n"
            "      static constexpr std::size_t longest = " +
            std::to_string(placeFacts.longest) +
            ";\n      static constexpr std::string_view bytes = " + literal(placeFacts.bytes) +
            ";\n    };\n";
      }
    } else if (c.kind == "dict") {
      std::vector<std::string> distinct;
      std::map<std::string, std::size_t> indexes;
      rowMembers += "    std::uint16_t " + member + ";  ///< Its entry of " + type + ".\n";
      for (std::size_t k = 0; k < count; ++k) {
        const auto [entry, added] = indexes.emplace(values[k], distinct.size());
        if (added) distinct.push_back(values[k]);
        if (entry->second > std::numeric_limits<std::uint16_t>::max()) {
          fail(c.name + ": too many values");
        }
        initialisers[k] += (initialisers[k].empty() ? "" : ", ") + std::to_string(entry->second);
      }
      const TextFacts facts = factsOf(distinct);
      columns += "    using Table = " + table.name + ";\n" +
                 "    static constexpr std::size_t distinct = " + std::to_string(distinct.size()) +
                 ";\n" + textFactsDeclaration(facts) + "    struct Entry {\n      char text[" +
                 std::to_string(facts.slot) + "];\n      std::uint8_t length;\n    };\n" +
                 "    static const Entry entries[distinct];\n" +
                 "    static constexpr auto index = &Row::" + member + ";\n";
      const std::string scope = table.name + "::" + type;
      body += std::string(farSection) + " const " + scope + "::Entry " + scope + "::entries[" +
              scope + "::distinct] = {\n";
      for (const std::string& value : distinct) {
        body += "    {" + slotInitialiser(value, facts.slot) + ", " + std::to_string(value.size()) +
                "},\n";
      }
      body += "};\n\n";
    } else if (c.kind == "i16" || c.kind == "u8") {
      const bool wide = c.kind == "i16";
      const long long lowest = wide ? std::numeric_limits<std::int16_t>::min() : 0;
      const long long highest = wide ? std::numeric_limits<std::int16_t>::max() : 255;
      std::vector<long long> numbers;
      for (std::size_t k = 0; k < count; ++k) {
        numbers.push_back(integerOf(values[k], table.file + " " + c.name));
        if (numbers.back() < lowest || numbers.back() > highest) {
          fail(c.name + ": out of range: " + values[k]);
        }
        initialisers[k] += (initialisers[k].empty() ? "" : ", ") + std::to_string(numbers.back());
      }
      const std::string ctype = wide ? "std::int16_t" : "std::uint8_t";
      rowMembers += "    " + ctype + " " + member + ";\n";
      columns += "    using Table = " + table.name + ";\n    static constexpr " + ctype +
                 " lowest = " + std::to_string(*std::min_element(numbers.begin(), numbers.end())) +
                 ";\n    static constexpr " + ctype +
                 " highest = " + std::to_string(*std::max_element(numbers.begin(), numbers.end())) +
                 ";\n    static constexpr auto value = &Row::" + member + ";\n";
    } else {
      fail(table.file + ": column " + c.name + " of an unknown kind " + c.kind);
    }
    columns += "  };\n";
  }
  // The lengths close each row, in the order of their texts.
  for (const Column& c : table.columns) {
    if (c.kind != "text") continue;
    const std::size_t at = indexOf(c.name);
    for (std::size_t k = 0; k < count; ++k) {
      initialisers[k] += ", " + std::to_string(rows[k][at].size());
    }
  }

  const std::string decl =
      "/// " + table.file + ": " + std::to_string(count) + " rows.\nstruct " + table.name +
      " {\n  static constexpr std::size_t rows = " + std::to_string(count) +
      ";\n  /// Column k of the alias table: below the threshold it gives row k, from it on row "
      "`row`.\n"
      "  struct Alias {\n    std::uint32_t threshold;\n    std::uint32_t row;\n  };\n"
      "  static const Alias alias[rows];\n  struct Row {\n" +
      rowMembers + lengthMembers + "  };\n  static const Row data[rows];\n" + columns + "};\n\n";
  std::string data = std::string(farSection) + " const " + table.name + "::Row " + table.name +
                     "::data[" + table.name + "::rows] = {\n";
  for (const std::string& initialiser : initialisers) data += "    {" + initialiser + "},\n";
  data += "};\n\n" + std::string(farSection) + " const " + table.name + "::Alias " + table.name +
          "::alias[" + table.name + "::rows] = {\n";
  for (const std::string& initialiser : aliasInitialisers) data += "    {" + initialiser + "},\n";
  return {decl, body + data + "};\n"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vorlix_embed_tables DATA_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out / "generator");
    const std::string banner =
        "// Made by vorlix_embed_tables from generator/data/us (tools/data/embed_tables.cpp); "
        "do not edit.\n";
    std::string header = banner +
                         "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n"
                         "#include <string_view>\n\nnamespace vorlix::us_tables {\n\n";
    for (const Table& table : readSchema(dir / "SCHEMA")) {
      const auto [decl, body] = embed(table, dir);
      header += decl;
      write(out / ("us_tables_" + table.name + ".cpp"),
            banner + "#include \"generator/us_tables.h\"\n\nnamespace vorlix::us_tables {\n\n" +
                body + "\n}  // namespace vorlix::us_tables\n");
    }
    header += "}  // namespace vorlix::us_tables\n";
    write(out / "generator" / "us_tables.h", header);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
