#pragma once

// What the tests of the formats' writers share: one record to write, a layout of a format and
// fields, the record as a writer writes it, and fields that can hold bytes that no list entry
// holds, for the escaping that the program's own fields never need.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "batch/fields.h"
#include "batch/formats.h"
#include "batch/record_writer.h"

namespace vorlix::test_writers {

inline const PersonalRecord sampleRecord{
    .id = 7,
    .sex = FirstNameList::male,
    .firstName = "Samuel",
    .surname = "Walker",
    .houseNumber = 2417,
    .street = "Maple St.",
    .cityLine = "Missoula, MT 59807",
    .areaCode = "(406)",
    .exchange = 99,
    .lineNumber = 999,
    .birthMonth = 3,
    .birthDay = 7,
    .birthYear = 67,
    .cardNumber = " 0044 3487 4399 1753",
};

/// A record as the generator makes one: its texts at the start of slots that keep `widestCopy`
/// bytes, which a field may copy whole (fields.h). A test's own record holds literals, which end
/// where their text does, so it is written through one of these.
class SlottedRecord {
 public:
  explicit SlottedRecord(const PersonalRecord& record) : record_(record) {
    constexpr std::string_view PersonalRecord::*texts[] = {
        &PersonalRecord::firstName, &PersonalRecord::surname,  &PersonalRecord::street,
        &PersonalRecord::cityLine,  &PersonalRecord::areaCode, &PersonalRecord::cardNumber,
        &PersonalRecord::county,    &PersonalRecord::latitude, &PersonalRecord::longitude};
    static_assert(std::size(texts) == std::tuple_size_v<decltype(slots_)>);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      const std::string_view text = record.*texts[i];
      slots_[i].assign(text.size() + field_values::widestCopy, '\0');
      std::copy(text.begin(), text.end(), slots_[i].begin());
      record_.*texts[i] = std::string_view(slots_[i].data(), text.size());
    }
  }
  SlottedRecord(const SlottedRecord&) = delete;
  SlottedRecord& operator=(const SlottedRecord&) = delete;

  const PersonalRecord& operator*() const { return record_; }

 private:
  PersonalRecord record_;
  std::array<std::string, 9> slots_;
};

inline BatchLayout layoutOf(RecordFormat format, std::string_view fieldList = {},
                            std::uint64_t count = 1) {
  BatchLayout layout;
  layout.format = format;
  if (!fieldList.empty()) layout.fields = std::get<FieldSelection>(parseFieldList(fieldList));
  layout.count = count;
  return layout;
}

/// The identity as `writer` writes it, into room far beyond what it says one takes, so that a
/// record longer than that shows as a failure here rather than as a write past a buffer.
inline std::string recordOf(const RecordWriter& writer, const PersonalRecord& record,
                            std::uint64_t index = 0) {
  std::vector<char> bytes(4 * writer.maxRecordSize() + 1024);
  const char* end = writer.write(bytes.data(), *SlottedRecord(record), index);
  const auto size = static_cast<std::size_t>(end - bytes.data());
  EXPECT_LE(size, writer.maxRecordSize());
  return std::string(static_cast<const char*>(bytes.data()), size);
}

inline std::string recordOf(const BatchLayout& layout, const PersonalRecord& record) {
  return recordOf(*writerFor(layout), record);
}

inline char* putText(char* to, std::string_view text) {
  return std::copy(text.begin(), text.end(), to);
}

/// A name that may hold any byte, a street that may hold a comma and a double quote but nothing
/// else of a format's, and the id.
inline constexpr std::array craftedFields{
    Field{"name", "any bytes", FieldKind::text, "TEXT NOT NULL", true, DrawSet{},
          inEverySet(ByteSet::all(), 32),
          [](char* to, const PersonalRecord& r) { return putText(to, r.firstName); }, "any bytes."},
    Field{"street", "commas and quotes", FieldKind::text, "TEXT NOT NULL", true, DrawSet{},
          inEverySet(ByteSet::range('a', 'z') | ByteSet::of(" ,\""), 32),
          [](char* to, const PersonalRecord& r) { return putText(to, r.street); },
          "commas and quotes."},
    Field{"id", "a number", FieldKind::integer, "BIGINT", true, DrawSet{},
          inEverySet(ByteSet::range('0', '9'), 19),
          [](char* to, const PersonalRecord& r) { return field_values::putDecimal(to, r.id); },
          "a number."},
};

/// A layout of `format` with every crafted field.
inline BatchLayout craftedLayoutOf(RecordFormat format, std::uint64_t count = 1) {
  BatchLayout layout = layoutOf(format, {}, count);
  layout.fields.emplace();
  for (std::size_t index = 0; index < craftedFields.size(); ++index) layout.fields->add(index);
  return layout;
}

}  // namespace vorlix::test_writers
