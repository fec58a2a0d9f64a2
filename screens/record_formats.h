#pragma once

// The three ways a batch writes an identity: the record box as the record screen shows it, a
// CSV line and a JSON line. Each writes to an `Out` that offers append(std::string_view),
// append(char), and reserve(size) with commit(end) for a line written in place (as
// OutputBuffer does).

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "generator/record_generator.h"
#include "screens/record_box.h"
#include "screens/record_fragments.h"
#include "screens/record_text.h"

namespace vorlix {

/// The first line of a CSV batch.
inline constexpr std::string_view csvHeader =
    "first_name,last_name,sex,street,city,state,zip,phone,birth_date,card_number\n";

namespace record_formats {

/// A number's decimal digits, kept in place.
class Digits {
 public:
  /// The digits of `value`, with a leading zero when `width` is 2 and the value has one digit.
  explicit Digits(int value, int width = 1) {
    char* start = digits_.data();
    if (width == 2 && value >= 0 && value < 10) *start++ = '0';
    length_ = static_cast<std::size_t>(
        std::to_chars(start, digits_.data() + digits_.size(), value).ptr - digits_.data());
  }
  std::string_view view() const { return {digits_.data(), length_}; }

 private:
  std::array<char, 12> digits_;
  std::size_t length_;
};

inline std::string_view sexName(FirstNameList sex) {
  return sex == FirstNameList::male ? "male" : "female";
}

/// The card number as the list holds it, without the blank it starts with.
inline std::string_view cardDigits(std::string_view cardNumber) {
  if (cardNumber.starts_with(' ')) cardNumber.remove_prefix(1);
  return cardNumber;
}

inline bool needsCsvQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
  }
  return false;
}

/// One CSV field made of `parts` run together: quoted, with every quote doubled, only when it
/// holds a comma, a quote or a line end.
template <typename Out>
void writeCsvField(Out& out, std::initializer_list<std::string_view> parts) {
  bool quoted = false;
  for (const std::string_view part : parts) quoted = quoted || needsCsvQuotes(part);
  if (!quoted) {
    for (const std::string_view part : parts) out.append(part);
    return;
  }
  out.append('"');
  for (const std::string_view part : parts) {
    for (const char c : part) {
      if (c == '"') out.append('"');
      out.append(c);
    }
  }
  out.append('"');
}

/// One JSON string made of `parts` run together, with quotes, backslashes and control
/// characters escaped.
template <typename Out>
void writeJsonString(Out& out, std::initializer_list<std::string_view> parts) {
  constexpr std::string_view hex = "0123456789abcdef";
  out.append('"');
  for (const std::string_view part : parts) {
    std::size_t runStart = 0;  // the start of the run not yet written
    for (std::size_t i = 0; i < part.size(); ++i) {
      const auto c = static_cast<unsigned char>(part[i]);
      if (c != '"' && c != '\\' && c >= 0x20) continue;
      out.append(part.substr(runStart, i - runStart));
      runStart = i + 1;
      switch (c) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\t':
          out.append("\\t");
          break;
        case '\b':
          out.append("\\b");
          break;
        case '\f':
          out.append("\\f");
          break;
        default:
          out.append("\\u00");
          out.append(hex[c >> 4]);
          out.append(hex[c & 0xf]);
      }
    }
    out.append(part.substr(runStart));
  }
  out.append('"');
}

}  // namespace record_formats

template <typename Out>
void writeCsvFields(Out& out, const Identity& identity);
template <typename Out>
void writeCsvRecord(Out& out, const IdentityDraws& draws);
template <typename Out>
void writeJsonFields(Out& out, const Identity& identity);
template <typename Out>
void writeJsonRecord(Out& out, const IdentityDraws& draws);

/// One CSV line with the fields of csvHeader, ending in "\n": put together from the fragments
/// prepared for the list entries when the identity has its positions, otherwise field by field.
template <typename Out>
void writeCsvRecord(Out& out, const Identity& identity) {
  if (identity.positions) return writeCsvRecord(out, drawsOf(identity));
  writeCsvFields(out, identity);
}

/// The same line for the identity that `draws` stand for, from the prepared fragments.
template <typename Out>
void writeCsvRecord(Out& out, const IdentityDraws& draws) {
  char* const line = out.reserve(record_fragments::lineCapacity);
  out.commit(record_fragments::csvLine(line, draws));
}

/// The CSV line field by field, quoting where a field needs it.
template <typename Out>
void writeCsvFields(Out& out, const Identity& identity) {
  using namespace record_formats;
  const PersonalRecord& r = identity.record;
  writeCsvField(out, {r.firstName});
  out.append(',');
  writeCsvField(out, {r.surname});
  out.append(',');
  out.append(sexName(identity.sex));
  out.append(',');
  writeCsvField(out, {Digits(r.houseNumber).view(), " ", r.street});
  out.append(',');
  writeCsvField(out, {identity.city.city});
  out.append(',');
  writeCsvField(out, {identity.city.state});
  out.append(',');
  writeCsvField(out, {identity.city.zip});
  out.append(',');
  writeCsvField(out,
                {r.areaCode, " ", Digits(r.exchange).view(), "-", Digits(r.lineNumber).view()});
  out.append(',');
  out.append(Digits(1900 + r.birthYear).view());
  out.append('-');
  out.append(Digits(r.birthMonth, 2).view());
  out.append('-');
  out.append(Digits(r.birthDay, 2).view());
  out.append(',');
  writeCsvField(out, {cardDigits(r.cardNumber)});
  out.append('\n');
}

/// One JSON object on a line of its own, with the keys of csvHeader and every value a string:
/// put together from prepared fragments as writeCsvRecord is.
template <typename Out>
void writeJsonRecord(Out& out, const Identity& identity) {
  if (identity.positions) return writeJsonRecord(out, drawsOf(identity));
  writeJsonFields(out, identity);
}

/// The same line for the identity that `draws` stand for, from the prepared fragments.
template <typename Out>
void writeJsonRecord(Out& out, const IdentityDraws& draws) {
  char* const line = out.reserve(record_fragments::lineCapacity);
  out.commit(record_fragments::jsonLine(line, draws));
}

/// The JSON object field by field, escaping where a value needs it.
template <typename Out>
void writeJsonFields(Out& out, const Identity& identity) {
  using namespace record_formats;
  const PersonalRecord& r = identity.record;
  out.append("{\"first_name\":");
  writeJsonString(out, {r.firstName});
  out.append(",\"last_name\":");
  writeJsonString(out, {r.surname});
  out.append(",\"sex\":");
  writeJsonString(out, {sexName(identity.sex)});
  out.append(",\"street\":");
  writeJsonString(out, {Digits(r.houseNumber).view(), " ", r.street});
  out.append(",\"city\":");
  writeJsonString(out, {identity.city.city});
  out.append(",\"state\":");
  writeJsonString(out, {identity.city.state});
  out.append(",\"zip\":");
  writeJsonString(out, {identity.city.zip});
  out.append(",\"phone\":");
  writeJsonString(out,
                  {r.areaCode, " ", Digits(r.exchange).view(), "-", Digits(r.lineNumber).view()});
  out.append(",\"birth_date\":\"");
  out.append(Digits(1900 + r.birthYear).view());
  out.append('-');
  out.append(Digits(r.birthMonth, 2).view());
  out.append('-');
  out.append(Digits(r.birthDay, 2).view());
  out.append("\",\"card_number\":");
  writeJsonString(out, {cardDigits(r.cardNumber)});
  out.append("}\n");
}

/// The record box of `record`, from its first heading row to its last.
template <typename Out>
void writeTextRecord(Out& out, const PersonalRecord& record, const BoxTextWriter& box) {
  char* const to = out.reserve(BoxTextWriter::size);
  out.commit(box.write(to, record));
}

/// The record box of `identity`'s record.
template <typename Out>
void writeTextRecord(Out& out, const Identity& identity, const BoxTextWriter& box) {
  writeTextRecord(out, identity.record, box);
}

}  // namespace vorlix
