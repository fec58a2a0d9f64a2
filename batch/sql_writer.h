#pragma once

// The writers of SQL, each of a table's rows keyed by their id:
//   sql   Statements that SQLite 3 and PostgreSQL both load unchanged: a CREATE TABLE IF NOT
//         EXISTS, then multi-row INSERTs of at most rowsPerInsert rows, all in one transaction;
//         string literals in single quotes, integers bare.
//   psql  A script for psql: the CREATE TABLE IF NOT EXISTS, then one COPY FROM stdin with the
//         rows in tsv's format, ended by \. and all in one transaction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "batch/record_writer.h"

namespace vorlix {

/// The longest identifier PostgreSQL keeps whole (NAMEDATALEN - 1).
inline constexpr std::size_t maxIdentifierBytes = 63;
/// The rows of one INSERT statement, at most.
inline constexpr std::uint64_t rowsPerInsert = 1000;

/// Whether `name` is a plain SQL identifier, which neither SQLite nor PostgreSQL needs quoted:
/// letters, digits and '_', not starting with a digit, 1 to maxIdentifierBytes bytes.
bool isPlainIdentifier(std::string_view name);

/// The writers of sql and psql: `layout.fields` given, places in `table`, and `layout.table` a
/// plain identifier.
std::unique_ptr<RecordWriter> makeSqlWriter(const BatchLayout& layout,
                                            std::span<const Field> table);
std::unique_ptr<RecordWriter> makePsqlWriter(const BatchLayout& layout,
                                             std::span<const Field> table);

}  // namespace vorlix
