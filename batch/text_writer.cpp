#include "batch/text_writer.h"

#include "record/record_box.h"

namespace vorlix {
namespace {

// The rows at most: the content, blanks up to the border column and the border, and the empty
// line before every identity but the first.
constexpr std::size_t maxTextRecordSize =
    1 + record_box::rowCount * (BoxRow::capacity + std::string_view("| ").size() + 1);

class TextWriter : public WriterOf<TextWriter> {
 public:
  TextWriter() {
    draws_ = DrawSet::all();
    maxRecordSize_ = maxTextRecordSize;
  }

  // The box's rows without their trailing blanks, a border at its column.
  char* writeIdentity(char* to, const PersonalRecord& record, std::uint64_t index) const {
    if (index > 0) *to++ = '\n';
    for (const BoxRow& row : recordBoxRows(record)) {
      char* const rowStart = to;
      to = std::copy(row.content().begin(), row.content().end(), to);
      if (!row.border().empty()) {
        // Blanks up to the border column.
        while (to - rowStart < record_box::borderColumn - 1) *to++ = ' ';
        to = std::copy(row.border().begin(), row.border().end(), to);
      }
      while (to > rowStart && to[-1] == ' ') --to;
      *to++ = '\n';
    }
    return to;
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeTextWriter(const BatchLayout&, std::span<const Field>) {
  return std::make_unique<TextWriter>();
}

}  // namespace vorlix
