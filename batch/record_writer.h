#pragma once

// What every format's writer is: a batch's start, each identity, and its end. Each format has
// a writer of its own (csv_writer.h, json_writer.h, sql_writer.h, text_writer.h), made by its
// row of the table of formats (formats.h); the row-shaped ones share RowColumns, the values of
// a row with what stands around them.
//
// The identity at `index` (counted from 0 in the whole batch) is written the same whatever
// comes before it in this run, so any part of a batch can be written on its own and the parts
// put together are the whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/escaping.h"
#include "batch/fields.h"
#include "generator/personal_record.h"
#include "generator/record_generator.h"

namespace vorlix {

enum class RecordFormat { text, csv, tsv, json, jsonArray, sql, psql };

/// The table an SQL batch fills unless told otherwise.
inline constexpr std::string_view defaultTable = "identities";

/// What a batch's writer needs to know of it.
struct BatchLayout {
  RecordFormat format = RecordFormat::text;
  std::optional<FieldSelection> fields;  ///< Not given: defaultFieldsOf(format).
  bool header = true;                    ///< The header line (csv, tsv) or the CREATE TABLE (sql).
  std::string table = std::string(defaultTable);
  std::uint64_t count = 0;  ///< The identities of the whole batch.
  bool schemaOnly = false;  ///< The batch is its table's CREATE TABLE alone, without rows.
  DataSet dataSet = DataSet::classic;  ///< The set its identities are drawn from.

  friend bool operator==(const BatchLayout&, const BatchLayout&) = default;
};

/// The identities at `begin` to `end` (not included) of a batch, counted from 0: identity
/// `index` of the batch is identity first + index of the seed.
struct IdentityRun {
  std::uint64_t seed = 0;
  std::uint64_t first = 1;
  std::optional<FirstNameList> sex;
  DataSet dataSet = DataSet::classic;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

/// Writes a batch in one format.
class RecordWriter {
 public:
  /// The room that a writer may write into past the end of what it says an identity takes,
  /// which whoever gives it a buffer keeps: the texts around a row's values are kept in slots
  /// of a fixed size and copied whole, then the end moved on by the text's own length.
  static constexpr std::size_t slack = 64;
  static_assert(slack >= field_values::widestCopy);

  virtual ~RecordWriter() = default;

  /// What comes before the first identity: the header, and for sql the transaction's start.
  std::string_view start() const { return start_; }
  /// What comes after the last identity: for sql the transaction's end.
  std::string_view end() const { return end_; }
  /// The table's CREATE TABLE, for a format that fills a table; empty for any other.
  virtual std::string schema() const { return {}; }

  /// The draws that the fields it writes are made from.
  DrawSet draws() const { return draws_; }
  /// The most bytes that write() puts down for one identity.
  std::size_t maxRecordSize() const { return maxRecordSize_; }

  /// Writes the identity at `index` of the batch (counted from 0) at `to`, which has room for
  /// maxRecordSize() bytes and slack beyond them; returns the end of what it wrote.
  virtual char* write(char* to, const PersonalRecord& record, std::uint64_t index) const = 0;

  /// Writes the identities of `run` at `to`, which has room for maxRecordSize() bytes for each
  /// of them and slack beyond; returns the end of what it wrote.
  virtual char* writeRun(char* to, const IdentityRun& run) const = 0;

 protected:
  std::string start_;
  std::string end_;
  DrawSet draws_;
  std::size_t maxRecordSize_ = 0;
};

/// A writer whose writeRun makes each identity and writes it with Format::writeIdentity, a call
/// that the compiler sees, so that the loop over a run makes no call through a pointer for
/// each identity.
template <typename Format>
class WriterOf : public RecordWriter {
 public:
  char* write(char* to, const PersonalRecord& record, std::uint64_t index) const final {
    return static_cast<const Format&>(*this).writeIdentity(to, record, index);
  }
  char* writeRun(char* to, const IdentityRun& run) const final {
    const Format& format = static_cast<const Format&>(*this);
    for (std::uint64_t index = run.begin; index < run.end; ++index) {
      to = format.writeIdentity(
          to, identityAt(run.seed, run.first + index, run.sex, draws_, run.dataSet), index);
    }
    return to;
  }
};

/// A short text kept in a slot of a fixed size, so that it is copied whole, as one move of a
/// size the compiler knows, rather than by a call for a copy of its own length: a row's
/// separators, keys and quotes.
class SlotText {
 public:
  static constexpr std::size_t capacity = 32;
  static_assert(capacity <= RecordWriter::slack);

  SlotText() = default;
  /// Throws std::invalid_argument for a text longer than the slot.
  explicit SlotText(std::string_view text);

  std::string_view view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }

  /// Copies the whole slot to `to`, which has room for capacity bytes; returns the end of the
  /// text itself.
  char* put(char* to) const {
    std::memcpy(to, bytes_.data(), capacity);
    return to + size_;
  }

 private:
  std::array<char, capacity> bytes_{};
  std::size_t size_ = 0;
};

/// The values of a row, in the order their fields are chosen, each with what stands before it,
/// and what closes the row after the last.
class RowColumns {
 public:
  /// What stands before a value of `field`, after one of `before` (null for the row's first).
  using Before = std::function<std::string(const Field* before, const Field& field)>;
  /// What closes a row whose last value is of `last`.
  using After = std::function<std::string(const Field& last)>;

  /// The columns of `layout`'s fields, places in `table`, each escaped as `quoting` has it
  /// where its field's values in the layout's data set can hold a byte that it gives a meaning
  /// to. Throws std::invalid_argument for a field whose values are longer than a value may be.
  RowColumns(std::span<const Field> table, const BatchLayout& layout, Quoting quoting,
             const Before& before, const After& after);

  /// Writes the row of `record` at `to`, with room there for maxSize() bytes and the slack of
  /// a writer beyond them; returns its end.
  char* write(char* to, const PersonalRecord& record) const;

  /// The most bytes that write() puts down.
  std::size_t maxSize() const { return maxSize_; }
  /// The draws that the values are made from.
  DrawSet draws() const { return draws_; }
  /// The fields of the columns, in their order.
  const std::vector<const Field*>& fields() const { return fields_; }

  /// The names of the fields, with `separator` between them.
  std::string names(std::string_view separator) const;

 private:
  struct Column {
    SlotText before;
    const Field* field;
    bool escaped;
  };

  std::vector<Column> columns_;
  std::vector<const Field*> fields_;
  SlotText after_;
  Quoting quoting_;
  std::size_t maxSize_ = 0;
  DrawSet draws_;
};

/// Whether a field's value is written in quotes in JSON and SQL: every kind but a number.
constexpr bool isQuoted(const Field& field) {
  return field.kind == FieldKind::text || field.kind == FieldKind::date;
}

}  // namespace vorlix
