#pragma once

// The record box as plain text, as a pipe shows the record screen: each row without its trailing
// blanks and ended by "\n". Every row of the box has the same length for every record (the
// content rows are closed by their border at a fixed column), so the box is a template, derived
// from the layout of record_box.h when the program is built: the fixed rows whole, and each
// content row blank up to its border. A record's box is a copy of the template with only the
// content of its content rows written over the blanks.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "generator/personal_record.h"
#include "screens/byte_copy.h"
#include "screens/number_texts.h"
#include "screens/record_box.h"

namespace vorlix {

namespace record_text {

/// The box with its content left out, and where each of its rows starts.
struct BoxTemplate {
  static constexpr std::size_t maxRows = 16;

  std::array<char, 1024> bytes{};
  std::size_t size = 0;
  std::array<std::size_t, maxRows + 1> rowStarts{};  // and the end of the last row
  std::size_t rows = 0;
  std::array<bool, maxRows> hasContent{};  // text or numbers are written in the row
  std::array<bool, maxRows> hasBorder{};
};

/// A target for writeRecordBox that writes every row as the text writer would, but leaves out
/// the content (text() and integer()): what stays is what every record's box has in common.
class BoxTemplateBuilder {
 public:
  constexpr void text(std::string_view) { box_.hasContent[box_.rows] = true; }
  constexpr void integer(std::int16_t) { box_.hasContent[box_.rows] = true; }
  constexpr void endLine(std::string_view part) {
    append(part);
    trimRow();
    append("\n");
    ++box_.rows;
    box_.rowStarts[box_.rows] = box_.size;
  }
  constexpr void border(std::string_view part) {
    // Reopen the row just ended and fill it with blanks up to the border column.
    --box_.rows;
    --box_.size;  // the line end
    const std::size_t borderOffset = record_box::borderColumn - 1;
    while (box_.size < box_.rowStarts[box_.rows] + borderOffset) append(" ");
    box_.hasBorder[box_.rows] = true;
    endLine(part);
  }

  constexpr const BoxTemplate& box() const { return box_; }

 private:
  constexpr void append(std::string_view part) {
    for (const char c : part) box_.bytes[box_.size++] = c;
  }
  constexpr void trimRow() {
    while (box_.size > box_.rowStarts[box_.rows] && box_.bytes[box_.size - 1] == ' ') {
      --box_.size;
    }
  }

  BoxTemplate box_;
};

inline constexpr BoxTemplate boxTemplate = [] {
  BoxTemplateBuilder builder;
  writeRecordBox(builder, PersonalRecord{});
  return builder.box();
}();

// A row with content is written over the template's blanks, so it must be as long for every
// record: closed by a border.
static_assert([] {
  for (std::size_t row = 0; row < boxTemplate.rows; ++row) {
    if (boxTemplate.hasContent[row] && !boxTemplate.hasBorder[row]) return false;
  }
  return true;
}());

/// A target for writeRecordBox that writes the content of a record's box over a copy of the
/// template at `box`. The rows without content are the template's already, and so are the
/// borders and the blanks before them.
class BoxFiller {
 public:
  explicit BoxFiller(char* box) : box_(box), cursor_(box) {}

  void text(std::string_view part) {
    copyBytes(cursor_, part.data(), part.size());
    cursor_ += part.size();
  }
  void integer(std::int16_t value) {
    // All 8 bytes of a tabled number, when they end before the border, so the copy is one move.
    char* const border = box_ + boxTemplate.rowStarts[row_] + (record_box::borderColumn - 1);
    if (value >= 0 && value < tabledNumbers && cursor_ + 8 <= border) {
      const NumberText& number = numberTexts[static_cast<std::size_t>(value)];
      std::memcpy(cursor_, number.bytes.data(), 8);
      cursor_ += number.size;
      return;
    }
    *cursor_++ = value < 0 ? '-' : ' ';
    const int magnitude = value < 0 ? -static_cast<int>(value) : value;
    cursor_ = std::to_chars(cursor_, border, magnitude).ptr;
    *cursor_++ = ' ';
  }
  void endLine(std::string_view part) {
    if (boxTemplate.hasContent[row_]) text(part);
    ++row_;
    cursor_ = box_ + boxTemplate.rowStarts[row_];
  }
  void border(std::string_view) {}

 private:
  char* box_;
  char* cursor_;
  std::size_t row_ = 0;
};

}  // namespace record_text

/// Writes record boxes as plain text. Precondition: every row's content ends before the border
/// column, as the lists' longest entries guarantee.
class BoxTextWriter {
 public:
  /// The length of every box's text.
  static constexpr std::size_t size = record_text::boxTemplate.size;

  /// Writes the box of `record` at `to`, which has room for `size` bytes; returns its end.
  /// Everything it calls is compiled into it (flatten), so the filler's cursor and row stay in
  /// registers and each row's start is a constant.
  [[gnu::flatten]] char* write(char* to, const PersonalRecord& record) const {
    copyFixedBytes<size>(to, record_text::boxTemplate.bytes.data());
    record_text::BoxFiller filler(to);
    writeRecordBox(filler, record);
    return to + size;
  }
};

}  // namespace vorlix
