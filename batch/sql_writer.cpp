#include "batch/sql_writer.h"

#include <algorithm>
#include <cassert>

namespace vorlix {
namespace {

// CREATE TABLE IF NOT EXISTS with a typed column for each field of `columns`.
std::string createTable(std::string_view name, const RowColumns& columns) {
  std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(name) + " (\n";
  const auto& fields = columns.fields();
  for (std::size_t at = 0; at < fields.size(); ++at) {
    create += "  " + std::string(fields[at]->name) + " " + std::string(fields[at]->sqlColumn) +
              (at + 1 < fields.size() ? ",\n" : "\n");
  }
  return create + ");\n";
}

// The writers of a table: its name and its CREATE TABLE.
template <typename Format>
class TableWriter : public WriterOf<Format> {
 public:
  std::string schema() const override { return createTable(table_, columns_); }

 protected:
  TableWriter(const BatchLayout& layout, RowColumns columns)
      : columns_(std::move(columns)), table_(layout.table) {
    assert(isPlainIdentifier(layout.table));
    this->draws_ = columns_.draws();
    this->start_ = "BEGIN;\n" + (layout.header ? createTable(table_, columns_) : "");
  }

  RowColumns columns_;
  std::string table_;
};

// A value after the one before it, in the parentheses of a row of VALUES.
std::string literalOf(const Field* before, const Field& field) {
  return std::string(before == nullptr   ? "("
                     : isQuoted(*before) ? "', "
                                         : ", ") +
         (isQuoted(field) ? "'" : "");
}

class SqlWriter : public TableWriter<SqlWriter> {
 public:
  SqlWriter(const BatchLayout& layout, std::span<const Field> table)
      : TableWriter(layout, RowColumns(table, layout, Quoting::sql, literalOf,
                                       [](const Field& last) {
                                         return std::string(isQuoted(last) ? "'" : "") + ")";
                                       })),
        insert_("INSERT INTO " + layout.table + " (" + columns_.names(", ") + ") VALUES\n"),
        count_(layout.count) {
    end_ = "COMMIT;\n";
    // With what stands between rows: the start of an INSERT and its ",\n".
    maxRecordSize_ = insert_.size() + columns_.maxSize() + std::string_view(",\n").size();
  }

  // Row `index` of the batch opens an INSERT when it is the first of its group of
  // rowsPerInsert, and closes it when it is the last of its group or of the batch.
  char* writeIdentity(char* to, const PersonalRecord& record, std::uint64_t index) const {
    if (index % rowsPerInsert == 0) to = std::copy(insert_.begin(), insert_.end(), to);
    to = columns_.write(to, record);
    const bool last = index % rowsPerInsert == rowsPerInsert - 1 || index + 1 == count_;
    const std::string_view after = last ? ";\n" : ",\n";
    return std::copy(after.begin(), after.end(), to);
  }

 private:
  std::string insert_;
  std::uint64_t count_;
};

class PsqlWriter : public TableWriter<PsqlWriter> {
 public:
  PsqlWriter(const BatchLayout& layout, std::span<const Field> table)
      : TableWriter(layout, RowColumns(
                                table, layout, Quoting::tsv,
                                [](const Field* before, const Field&) {
                                  return std::string(before != nullptr ? "\t" : "");
                                },
                                [](const Field&) { return std::string("\n"); })) {
    start_ += "COPY " + layout.table + " (" + columns_.names(", ") + ") FROM stdin;\n";
    end_ = "\\.\nCOMMIT;\n";
    maxRecordSize_ = columns_.maxSize();
  }

  char* writeIdentity(char* to, const PersonalRecord& record, std::uint64_t) const {
    return columns_.write(to, record);
  }
};

}  // namespace

bool isPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > maxIdentifierBytes) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(name.front()) && name.front() != '_') return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

std::unique_ptr<RecordWriter> makeSqlWriter(const BatchLayout& layout,
                                            std::span<const Field> table) {
  return std::make_unique<SqlWriter>(layout, table);
}

std::unique_ptr<RecordWriter> makePsqlWriter(const BatchLayout& layout,
                                             std::span<const Field> table) {
  return std::make_unique<PsqlWriter>(layout, table);
}

}  // namespace vorlix
