#pragma once

// The formats a batch is written in: one table, from which --format takes its names, --help
// and the manual page their entries, the server its media types and download names, and the
// page its choices. Each row names the writer that writes its batches (record_writer.h).
// Adding a format is adding its row here, its writer, its golden batch in batch/testdata and
// its reader in the checks that read batches back.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/csv_writer.h"
#include "batch/fields.h"
#include "batch/json_writer.h"
#include "batch/record_writer.h"
#include "batch/sql_writer.h"
#include "batch/text_writer.h"

namespace vorlix {

/// A format, by the name --format takes.
struct FormatInfo {
  RecordFormat format;
  std::string_view name;
  std::string_view description;  ///< As --help says it.
  std::string_view mediaType;    ///< Its Content-Type over HTTP.
  /// Its Content-Type tells whether the first line is a header, as RFC 4180's "header"
  /// parameter does for CSV: "; header=present" or "; header=absent".
  bool mediaTypeTellsHeader;
  std::string_view extension;  ///< Of the name a download is saved under: "identities.csv".
  bool takesFields;            ///< Writes the fields --fields chooses.
  bool hasHeader;              ///< Has a header that --no-header leaves out.
  bool takesTable;             ///< Fills a table that --table names.
  /// Its rows are a table's, keyed by their id: without --fields, id comes first.
  bool keyed;
  /// Its writer, for a layout whose fields are given, places in the table of fields `table`.
  std::unique_ptr<RecordWriter> (*makeWriter)(const BatchLayout& layout,
                                              std::span<const Field> table);
  /// What the manual page says of it under FORMATS, in the markup that tools/make_docs turns
  /// into roff (tools/docs.h).
  std::string_view manual;
};

inline constexpr std::array formats{
    FormatInfo{
        .format = RecordFormat::text,
        .name = "text",
        .description = "the record box, as the record screen shows it",
        .mediaType = "text/plain; charset=utf-8",
        .mediaTypeTellsHeader = false,
        .extension = "txt",
        .takesFields = false,
        .hasHeader = false,
        .takesTable = false,
        .keyed = false,
        .makeWriter = makeTextWriter,
        .manual = "Each identity as the record box that the record screen shows, from its first "
                  "heading row to its last, with trailing blanks trimmed; one empty line between "
                  "identities.\n"
                  "It has no header and takes no **--fields**: the box is always the same.",
    },
    FormatInfo{
        .format = RecordFormat::csv,
        .name = "csv",
        .description = "comma-separated values (RFC 4180); a header line first",
        .mediaType = "text/csv; charset=utf-8",
        .mediaTypeTellsHeader = true,
        .extension = "csv",
        .takesFields = true,
        .hasHeader = true,
        .takesTable = false,
        .keyed = false,
        .makeWriter = makeCsvWriter,
        .manual = "Comma-separated values as RFC 4180 has them: a header line of the field names, "
                  "then one line for each identity, every line ending in a newline.\n"
                  "A value is enclosed in double quotes only where it holds a comma, a double "
                  "quote, a carriage return or a newline, and a double quote inside it is then "
                  "doubled.",
    },
    FormatInfo{
        .format = RecordFormat::tsv,
        .name = "tsv",
        .description = "tab-separated, as PostgreSQL's COPY reads it; a header line first",
        .mediaType = "text/tab-separated-values",
        .mediaTypeTellsHeader = false,
        .extension = "tsv",
        .takesFields = true,
        .hasHeader = true,
        .takesTable = false,
        .keyed = false,
        .makeWriter = makeTsvWriter,
        .manual = "Tab-separated values in the text format of PostgreSQL's **COPY**: a header line "
                  "of the field names, then one line for each identity, the values split by a tab "
                  "and every line ending in a newline.\n"
                  "A backslash, a tab, a newline or a carriage return in a value is written as "
                  "**\\\\**, **\\t**, **\\n** or **\\r**.\n"
                  "Without its header line it is what **COPY** reads in its default text format.",
    },
    FormatInfo{
        .format = RecordFormat::json,
        .name = "json",
        .description = "JSON Lines: one object a line",
        .mediaType = "application/x-ndjson",
        .mediaTypeTellsHeader = false,
        .extension = "jsonl",
        .takesFields = true,
        .hasHeader = false,
        .takesTable = false,
        .keyed = false,
        .makeWriter = makeJsonWriter,
        .manual = "JSON Lines: one JSON object on a line for each identity, with the field names "
                  "as its keys, in order.\n"
                  "The value of **id** is a bare number and every other value a string, in which "
                  "a double quote, a backslash and every byte below 0x20 are escaped.\n"
                  "It has no header.",
    },
    FormatInfo{
        .format = RecordFormat::jsonArray,
        .name = "json-array",
        .description = "one JSON array of the objects of json",
        .mediaType = "application/json",
        .mediaTypeTellsHeader = false,
        .extension = "json",
        .takesFields = true,
        .hasHeader = false,
        .takesTable = false,
        .keyed = false,
        .makeWriter = makeJsonArrayWriter,
        .manual = "One JSON array of the objects that **json** writes, one on a line: **[** on the "
                  "first line, a comma before each object but the batch's first, and **]** on the "
                  "last line, so that the parts of a batch that **--shard** writes, put together, "
                  "are the whole array.\n"
                  "It has no header.",
    },
    FormatInfo{
        .format = RecordFormat::sql,
        .name = "sql",
        .description = "CREATE TABLE and INSERTs in one transaction, for SQLite and PostgreSQL",
        .mediaType = "application/sql",
        .mediaTypeTellsHeader = false,
        .extension = "sql",
        .takesFields = true,
        .hasHeader = true,
        .takesTable = true,
        .keyed = true,
        .makeWriter = makeSqlWriter,
        .manual = "SQL statements that SQLite 3 and PostgreSQL both load unchanged, all in one "
                  "transaction: **BEGIN**; **CREATE TABLE IF NOT EXISTS** with a typed column for "
                  "each field (left out by **--no-header**); **INSERT** statements of at most "
                  "1,000 rows each; and **COMMIT**.\n"
                  "A string is written in single quotes, with a single quote inside it doubled (a "
                  "backslash is an ordinary character to both databases); the **id** is a bare "
                  "number.",
    },
    FormatInfo{
        .format = RecordFormat::psql,
        .name = "psql",
        .description = "CREATE TABLE and one COPY in one transaction, for psql to load at COPY "
                       "speed",
        .mediaType = "application/sql",
        .mediaTypeTellsHeader = false,
        .extension = "psql",
        .takesFields = true,
        .hasHeader = true,
        .takesTable = true,
        .keyed = true,
        .makeWriter = makePsqlWriter,
        .manual = "A script for **psql**, all in one transaction: **BEGIN**; the **CREATE TABLE "
                  "IF NOT EXISTS** of **sql** (left out by **--no-header**); **COPY** _table_ "
                  "(_columns_) **FROM stdin**, the rows in the escaping of **tsv**, one a line, "
                  "and **\\.** to end them; and **COMMIT**.\n"
                  "It is for **psql**, as in **psql -v ON_ERROR_STOP=1 -f** _file_ or **vorlix** "
                  "... **| psql**: psql reads the rows after the **COPY** from the script itself "
                  "and loads them at the speed of **COPY**, which other clients do not do.",
    },
};

/// The entry of `format` in `formats`.
const FormatInfo& formatInfo(RecordFormat format);

/// The format named `name`, if any.
std::optional<RecordFormat> formatNamed(std::string_view name);

/// The names of the formats for which `has` holds, as a list: "csv, tsv and sql" with
/// `conjunction` "and".
std::string formatNames(bool FormatInfo::*has, std::string_view conjunction);
/// The names of all formats, as a list.
std::string formatNames(std::string_view conjunction);

/// The fields a format writes without --fields: the default ones, with id first for a format
/// whose rows are keyed by it.
FieldSelection defaultFieldsOf(RecordFormat format);

/// The writer of `layout`, whose fields are places in `table`, the program's own fields unless
/// a test brings its own; without fields given, those of defaultFieldsOf.
std::unique_ptr<RecordWriter> writerFor(const BatchLayout& layout,
                                        std::span<const Field> table = fields);

/// The Content-Type of a batch in `layout`.
std::string contentTypeOf(const BatchLayout& layout);

/// The name that a download of a batch in `format` is saved under: "identities.csv".
std::string downloadNameOf(RecordFormat format);

}  // namespace vorlix
