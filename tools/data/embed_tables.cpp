// Turns the us data set's TSV tables into C++ that the program embeds: a header of facts and
// declarations, and one source file of plain arrays for each table, so the program reads no
// file at run time and its tables need no relocation at start-up.
//
//   vorlix_embed_tables DATA_DIR OUT_DIR
//
// DATA_DIR holds SCHEMA (one table a line: its name in the program, its TSV file, and
// column:kind for each column it keeps) and the TSV files, each with a header line. OUT_DIR
// receives generator/us_tables.h and us_tables_<Table>.cpp for each table. A kind is:
//   text  each value in a fixed slot of its own, zero-padded, the slot its column's longest
//         value rounded up to 8 bytes, and the value's length beside it;
//   dict  the column's distinct values in slots as for text, in order of first appearance, and
//         for each row the index of its value;
//   i16, u8  an integer of that size.
// A table with a weight column also keeps alias_threshold and alias_row as 32-bit integers.
// For every column the header says, as constexpr facts, its slot width, its longest value and
// the bytes its values hold; for every table its row count.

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
    if (fields.size() != 3) fail(path.string() + ": a line of " + std::to_string(fields.size()) +
                                 " fields: " + line);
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

// Zero-padded slots of `values`, as a string literal over lines of `perLine` slots.
std::string slotsLiteral(const std::vector<std::string>& values, std::size_t slot) {
  std::string out;
  constexpr std::size_t perLine = 4;
  for (std::size_t at = 0; at < values.size(); ++at) {
    if (at % perLine == 0) out += "\n    \"";
    std::string padded = values[at];
    padded.resize(slot, '\0');
    appendLiteral(out, padded);
    if (at % perLine == perLine - 1 || at + 1 == values.size()) out += '"';
  }
  return out;
}

template <typename Integer>
std::string arrayBody(const std::vector<Integer>& values) {
  std::string out;
  constexpr std::size_t perLine = 12;
  for (std::size_t at = 0; at < values.size(); ++at) {
    out += (at % perLine == 0) ? "\n    " : " ";
    out += std::to_string(values[at]);
    out += ',';
  }
  return out;
}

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
  const auto indexOf = [&](const std::string& name) -> std::ptrdiff_t {
    const auto at = std::find(header.begin(), header.end(), name);
    return at == header.end() ? -1 : at - header.begin();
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
  const std::string rowsName = table.name + "::rows";
  std::string decl = "/// " + table.file + ": " + std::to_string(count) + " rows.\nstruct " +
                     table.name + " {\n  static constexpr std::size_t rows = " +
                     std::to_string(count) + ";\n";
  std::string body;
  const auto column = [&](std::ptrdiff_t at) {
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(row[static_cast<std::size_t>(at)]);
    return values;
  };
  for (const Column& c : table.columns) {
    const std::ptrdiff_t at = indexOf(c.name);
    if (at < 0) fail(table.file + ": no column " + c.name);
    const std::vector<std::string> values = column(at);
    const std::string type = table.name + "::" + typeName(c.name);
    decl += "  /// Column " + c.name + " (" + c.kind + ").\n  struct " + typeName(c.name) + " {\n";
    if (c.kind == "text") {
      const TextFacts facts = factsOf(values);
      std::vector<std::uint8_t> lengths;
      for (const std::string& value : values) lengths.push_back(static_cast<std::uint8_t>(value.size()));
      decl += textFactsDeclaration(facts);
      decl += "    /// Slot k holds row k's value, zero-padded; one byte more for the literal's "
              "closing zero.\n    static const char slots[rows * slot + 1];\n"
              "    static const std::uint8_t lengths[rows];\n";
      body += "const char " + type + "::slots[" + rowsName + " * " + type + "::slot + 1] =" +
              slotsLiteral(values, facts.slot) + ";\n";
      body += "const std::uint8_t " + type + "::lengths[" + rowsName + "] = {" +
              arrayBody(lengths) + "\n};\n";
    } else if (c.kind == "dict") {
      std::vector<std::string> distinct;
      std::map<std::string, std::uint32_t> indexes;
      std::vector<std::uint16_t> index;
      for (const std::string& value : values) {
        const auto [entry, added] = indexes.emplace(value, static_cast<std::uint32_t>(distinct.size()));
        if (added) distinct.push_back(value);
        if (entry->second > std::numeric_limits<std::uint16_t>::max()) fail(c.name + ": too many values");
        index.push_back(static_cast<std::uint16_t>(entry->second));
      }
      const TextFacts facts = factsOf(distinct);
      std::vector<std::uint8_t> lengths;
      for (const std::string& value : distinct) lengths.push_back(static_cast<std::uint8_t>(value.size()));
      decl += "    static constexpr std::size_t distinct = " + std::to_string(distinct.size()) +
              ";\n" + textFactsDeclaration(facts);
      decl += "    /// Slot k holds the k-th distinct value, zero-padded; one byte more for the "
              "literal's closing zero.\n    static const char slots[distinct * slot + 1];\n"
              "    static const std::uint8_t lengths[distinct];\n"
              "    /// The slot of each row's value.\n    static const std::uint16_t index[rows];\n";
      body += "const char " + type + "::slots[" + type + "::distinct * " + type + "::slot + 1] =" +
              slotsLiteral(distinct, facts.slot) + ";\n";
      body += "const std::uint8_t " + type + "::lengths[" + type + "::distinct] = {" +
              arrayBody(lengths) + "\n};\n";
      body += "const std::uint16_t " + type + "::index[" + rowsName + "] = {" + arrayBody(index) +
              "\n};\n";
    } else if (c.kind == "i16" || c.kind == "u8") {
      const bool wide = c.kind == "i16";
      const long long lowest = wide ? std::numeric_limits<std::int16_t>::min() : 0;
      const long long highest = wide ? std::numeric_limits<std::int16_t>::max() : 255;
      std::vector<long long> numbers;
      for (const std::string& value : values) {
        numbers.push_back(integerOf(value, table.file + " " + c.name));
        if (numbers.back() < lowest || numbers.back() > highest) fail(c.name + ": out of range: " + value);
      }
      const std::string ctype = wide ? "std::int16_t" : "std::uint8_t";
      decl += "    static constexpr " + ctype + " lowest = " +
              std::to_string(*std::min_element(numbers.begin(), numbers.end())) +
              ";\n    static constexpr " + ctype + " highest = " +
              std::to_string(*std::max_element(numbers.begin(), numbers.end())) + ";\n" +
              "    static const " + ctype + " values[rows];\n";
      body += "const " + ctype + " " + type + "::values[" + rowsName + "] = {" + arrayBody(numbers) +
              "\n};\n";
    } else {
      fail(table.file + ": column " + c.name + " of an unknown kind " + c.kind);
    }
    decl += "  };\n";
  }
  if (indexOf("weight") >= 0) {
    const std::ptrdiff_t thresholdAt = indexOf("alias_threshold");
    const std::ptrdiff_t rowAt = indexOf("alias_row");
    if (thresholdAt < 0 || rowAt < 0) fail(table.file + ": a weight without alias columns");
    std::vector<std::uint32_t> thresholds;
    std::vector<std::uint32_t> aliases;
    for (const auto& row : rows) {
      const long long threshold = integerOf(row[static_cast<std::size_t>(thresholdAt)], table.file);
      const long long alias = integerOf(row[static_cast<std::size_t>(rowAt)], table.file);
      if (threshold < 0 || threshold > std::numeric_limits<std::uint32_t>::max()) {
        fail(table.file + ": a threshold out of 32 bits");
      }
      if (alias < 0 || static_cast<std::size_t>(alias) >= count) fail(table.file + ": an alias row out of the table");
      thresholds.push_back(static_cast<std::uint32_t>(threshold));
      aliases.push_back(static_cast<std::uint32_t>(alias));
    }
    decl += "  /// The alias table: column k gives row k below aliasThreshold[k] and row "
            "aliasRow[k] from it on.\n  static const std::uint32_t aliasThreshold[rows];\n"
            "  static const std::uint32_t aliasRow[rows];\n";
    body += "const std::uint32_t " + table.name + "::aliasThreshold[" + rowsName + "] = {" +
            arrayBody(thresholds) + "\n};\n";
    body += "const std::uint32_t " + table.name + "::aliasRow[" + rowsName + "] = {" +
            arrayBody(aliases) + "\n};\n";
  }
  decl += "};\n\n";
  return {decl, body};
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
