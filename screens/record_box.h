#pragma once

// The layout of the record box, written once for every target it is drawn on: the console (the
// record screen) and the plain text of a batch. A target `Out` offers:
//   text(std::string_view)     writes text at the cursor;
//   integer(std::int16_t)      writes a number in the console's numeric output format;
//   endLine(std::string_view)  writes text, then moves to column 1 of the next row;
//   border(std::string_view)   writes text at the border column of the row just ended, then
//                              moves to column 1 of the row after it.

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "generator/personal_record.h"

namespace vorlix {

namespace record_box {

inline constexpr std::string_view headingRow = "  ------=Your Personal Info.=------";
inline constexpr std::string_view frameRow = " |                                 | ";
// The content rows are ragged; their right border is placed in this column.
inline constexpr int borderColumn = 36;

/// A content row of the box: what writes its content from column 1 (ending the line), and the
/// border then placed at the border column of that row. `Write` is called as write(out, record)
/// for any target `out`.
template <typename Write>
struct ContentRow {
  Write write;
  std::string_view border;
};
// Spelled out for compilers without class template argument deduction for aggregates (clang 14).
template <typename Write>
ContentRow(Write, std::string_view) -> ContentRow<Write>;

/// The content rows, top to bottom. A tuple rather than an array of function pointers, so that
/// each row's writer can be compiled into the box of each target.
inline constexpr std::tuple contentRows{
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" | ");
                 out.text(record.firstName);
                 out.text(" ");
                 out.text(record.surname);
                 out.endLine(" ");
               },
               "|"},
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" |");
                 out.integer(record.houseNumber);
                 out.text(record.street);
                 out.endLine("");
               },
               "|"},
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" | ");
                 out.text(record.cityLine);
                 out.endLine("");
               },
               "|"},
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" | Phone: ");
                 out.text(record.areaCode);
                 out.integer(record.exchange);
                 out.text("-");
                 out.integer(record.lineNumber);
                 out.endLine("");
               },
               "|"},
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" | D.O.B. ");
                 out.integer(record.birthMonth);
                 out.text("/");
                 out.integer(record.birthDay);
                 out.text("/");
                 out.integer(record.birthYear);
                 out.endLine("");
               },
               "|"},
    // The card number's own leading blank separates it from the label.
    ContentRow{[](auto& out, const PersonalRecord& record) {
                 out.text(" | CC Number:");
                 out.text(record.cardNumber);
                 out.endLine("");
               },
               "| "},
    ContentRow{[](auto& out, const PersonalRecord&) { out.endLine(" |"); }, "|"},
};

}  // namespace record_box

/// The record box from its first heading row to its last, starting at column 1 of the current
/// row: the heading, the frame row, the seven content rows each closed by its border, and the
/// heading again.
template <typename Out>
constexpr void writeRecordBox(Out& out, const PersonalRecord& record) {
  out.endLine(record_box::headingRow);
  out.endLine(record_box::frameRow);
  std::apply([&](const auto&... row) { ((row.write(out, record), out.border(row.border)), ...); },
             record_box::contentRows);
  out.endLine(record_box::headingRow);
}

}  // namespace vorlix
