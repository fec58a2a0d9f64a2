#include "batch/record_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vorlix {
namespace {

/// The most bytes a value of any field of any table takes before it is escaped: the room a
/// writer keeps for a value that it escapes.
constexpr std::size_t maxValueBytes = 64;
static_assert(longestValue <= maxValueBytes);

}  // namespace

SlotText::SlotText(std::string_view text) : size_(text.size()) {
  if (text.size() > capacity) {
    throw std::invalid_argument("a text of " + std::to_string(text.size()) +
                                " bytes around a row's values, more than its slot's " +
                                std::to_string(capacity));
  }
  std::copy(text.begin(), text.end(), bytes_.begin());
}

RowColumns::RowColumns(std::span<const Field> table, const BatchLayout& layout, Quoting quoting,
                       const Before& before, const After& after)
    : quoting_(quoting) {
  const ByteSet specials = specialBytes(quoting);
  const Field* previous = nullptr;
  for (const std::size_t index : *layout.fields) {
    const Field& field = table[index];
    const ValueFacts& values = field.in(layout.dataSet);
    if (values.longest > maxValueBytes)
      throw std::invalid_argument("a field's values are too long");
    const bool escaped = values.bytes.meets(specials);
    columns_.push_back(Column{SlotText(before(previous, field)), &field, escaped});
    fields_.push_back(&field);
    draws_ = draws_ | field.draws;
    maxSize_ += columns_.back().before.size() +
                (escaped ? escapedSize(quoting, values.longest) : values.longest);
    previous = &field;
  }
  after_ = SlotText(after(*previous));
  maxSize_ += after_.size();
}

// Each value is written straight from the record. A value whose field can hold a byte that the
// format gives a meaning to is written aside first and escaped into place; no list entry holds
// such a byte, so a batch of the program's own fields never does this.
char* RowColumns::write(char* to, const PersonalRecord& record) const {
  for (const Column& column : columns_) {
    to = column.before.put(to);
    if (!column.escaped) {
      to = column.field->write(to, record);
      continue;
    }
    std::array<char, maxValueBytes + RecordWriter::slack> raw;
    const char* const end = column.field->write(raw.data(), record);
    to = escape(quoting_, to,
                std::string_view(raw.data(), static_cast<std::size_t>(end - raw.data())));
  }
  return after_.put(to);
}

std::string RowColumns::names(std::string_view separator) const {
  std::string joined;
  for (const Field* field : fields_) {
    if (!joined.empty()) joined += separator;
    joined += field->name;
  }
  return joined;
}

}  // namespace vorlix
