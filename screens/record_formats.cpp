#include "screens/record_formats.h"

#include <cstring>
#include <stdexcept>

namespace vorlix {

void BoxTextWriter::text(std::string_view part) {
  if (part.size() > text_.size() - used_) throw std::length_error("record box row too long");
  std::memcpy(text_.data() + used_, part.data(), part.size());
  used_ += part.size();
}

void BoxTextWriter::integer(std::int16_t value) {
  // The console's numeric output format: a sign position, the digits, one blank.
  std::array<char, 8> number;
  number[0] = value < 0 ? '-' : ' ';
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char* end = std::to_chars(number.data() + 1, number.data() + number.size(), magnitude).ptr;
  *end++ = ' ';
  text({number.data(), static_cast<std::size_t>(end - number.data())});
}

void BoxTextWriter::endLine(std::string_view part) {
  text(part);
  while (used_ > lineStart_ && text_[used_ - 1] == ' ') --used_;
  text("\n");
  lastLineStart_ = lineStart_;
  lineStart_ = used_;
}

void BoxTextWriter::border(std::string_view part) {
  // Reopen the row just ended and fill it with blanks up to the border column.
  used_ = lineStart_ - 1;
  lineStart_ = lastLineStart_;
  const std::size_t borderOffset = static_cast<std::size_t>(record_box::borderColumn - 1);
  if (used_ - lineStart_ > borderOffset) throw std::length_error("record box row too long");
  const std::size_t fill = borderOffset - (used_ - lineStart_);
  if (fill > text_.size() - used_) throw std::length_error("record box row too long");
  std::memset(text_.data() + used_, ' ', fill);
  used_ += fill;
  endLine(part);
}

}  // namespace vorlix
