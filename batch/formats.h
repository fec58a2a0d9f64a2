#pragma once

// The formats a batch is written in, and their writers. Each writer takes its fields from the
// table of fields.h and applies the quoting its format needs:
//   csv   RFC 4180: a value holding a comma, a double quote, CR or LF is enclosed in double
//         quotes, and a double quote inside it is doubled; lines end in LF.
//   tsv   PostgreSQL's COPY text format: values split by a tab, rows by LF, and a backslash,
//         tab, LF or CR in a value written as \\, \t, \n, \r.
//   json  JSON Lines: one object a line; strings escape '"', '\' and every byte below 0x20;
//         integers are bare numbers.
//   sql   Statements that SQLite 3 and PostgreSQL both load unchanged: a CREATE TABLE IF NOT
//         EXISTS, then multi-row INSERTs of at most rowsPerInsert rows, all in one transaction;
//         string literals in single quotes with a single quote doubled (backslash is an
//         ordinary character in both), integers bare.
//   text  the record box as the record screen shows it, one empty line between identities.
//
// A writer writes a batch's start (its header), each identity, and its end. The identity at
// `index` (counted from 0 in the whole batch) is written the same whatever comes before it in
// this run, so any part of a batch can be written on its own and the parts put together are
// the whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/fields.h"
#include "generator/personal_record.h"

namespace vorlix {

enum class RecordFormat { text, csv, tsv, json, sql };

/// A format, by the name --format takes.
struct FormatInfo {
  RecordFormat format;
  std::string_view name;
  std::string_view description;  ///< As --help says it.
  bool takesFields;              ///< Writes the fields --fields chooses.
  bool hasHeader;                ///< Has a header that --no-header leaves out.
};

inline constexpr std::array formats{
    FormatInfo{RecordFormat::text, "text", "the record box, as the record screen shows it", false,
               false},
    FormatInfo{RecordFormat::csv, "csv", "comma-separated values (RFC 4180); a header line first",
               true, true},
    FormatInfo{RecordFormat::tsv, "tsv",
               "tab-separated, as PostgreSQL's COPY reads it; a header line first", true, true},
    FormatInfo{RecordFormat::json, "json", "JSON Lines: one object a line", true, false},
    FormatInfo{RecordFormat::sql, "sql",
               "CREATE TABLE and INSERTs in one transaction, for SQLite and PostgreSQL", true,
               true},
};

/// `names` as a list in words: "csv, tsv and sql" with `conjunction` "and".
std::string listOf(std::span<const std::string_view> names, std::string_view conjunction);

/// The entry of `format` in `formats`.
const FormatInfo& formatInfo(RecordFormat format);

/// The format named `name`, if any.
std::optional<RecordFormat> formatNamed(std::string_view name);

/// The names of the formats for which `has` holds, as a list: "csv, tsv and sql" with
/// `conjunction` "and".
std::string formatNames(bool FormatInfo::*has, std::string_view conjunction);
/// The names of all formats, as a list.
std::string formatNames(std::string_view conjunction);

/// The table an SQL batch fills unless told otherwise.
inline constexpr std::string_view defaultTable = "identities";
/// The longest identifier PostgreSQL keeps whole (NAMEDATALEN - 1).
inline constexpr std::size_t maxIdentifierBytes = 63;
/// The rows of one INSERT statement, at most.
inline constexpr std::uint64_t rowsPerInsert = 1000;

/// Whether `name` is a plain SQL identifier, which neither SQLite nor PostgreSQL needs quoted:
/// letters, digits and '_', not starting with a digit, 1 to maxIdentifierBytes bytes.
bool isPlainIdentifier(std::string_view name);

/// What a batch's writer needs to know of it.
struct BatchLayout {
  RecordFormat format = RecordFormat::text;
  FieldSelection fields = FieldSelection::defaults();
  bool header = true;  ///< The header line (csv, tsv) or the CREATE TABLE (sql).
  std::string table = std::string(defaultTable);
  std::uint64_t count = 0;  ///< The identities of the whole batch.

  friend bool operator==(const BatchLayout&, const BatchLayout&) = default;
};

/// The most bytes that one identity can take in any format.
inline constexpr std::size_t maxRecordSize = 8192;

/// Writes a batch in one format. `Out` offers append(std::string_view), and reserve(size) with
/// commit(end) for bytes written in place.
class RecordWriter {
 public:
  explicit RecordWriter(const BatchLayout& layout);

  /// What comes before the first identity: the header, and for sql the transaction's start.
  std::string_view start() const { return start_; }
  /// What comes after the last identity: for sql the transaction's end.
  std::string_view end() const { return end_; }

  /// Writes the identity at `index` of the batch (counted from 0) at `to`, which has room for
  /// maxRecordSize bytes; returns the end of what it wrote.
  char* write(char* to, const PersonalRecord& record, std::uint64_t index) const;

 private:
  template <typename Rule>
  std::size_t framingSpecials() const;
  template <typename Rule>
  char* writeRow(char* to, const PersonalRecord& record) const;
  char* writeSql(char* to, const PersonalRecord& record, std::uint64_t index) const;
  char* writeText(char* to, const PersonalRecord& record, std::uint64_t index) const;

  BatchLayout layout_;
  std::string start_;
  std::string end_;
  std::string insert_;  // what starts each INSERT statement of an sql batch
  // What stands before each field's value in a row and after the last value: separators, and
  // for json and sql the keys, the brackets and the quotes of strings.
  std::array<std::string, fields.size()> before_;
  std::string lineEnd_;
  // How many bytes of those the format gives a meaning to, as a row holds them.
  std::size_t framingSpecials_ = 0;
};

}  // namespace vorlix
