#include "batch/text_writer.h"

#include "record/record_box.h"

namespace vorlix {
namespace {

// The box of a record as rows of type Row, written by RowsOf, closed at the border column
// Border: the classic box or the us set's wider one.
template <typename Row, int Border, auto RowsOf>
class TextWriter : public WriterOf<TextWriter<Row, Border, RowsOf>> {
 public:
  TextWriter() {
    this->draws_ = DrawSet::all();
    // The rows at most: the content, blanks up to the border column and the border, and the
    // empty line before every identity but the first.
    this->maxRecordSize_ =
        1 + record_box::rowCount * (Row::capacity + std::string_view("| ").size() + 1);
  }

  // The box's rows without their trailing blanks, a border at its column.
  char* writeIdentity(char* to, const PersonalRecord& record, std::uint64_t index) const {
    if (index > 0) *to++ = '\n';
    for (const Row& row : RowsOf(record)) {
      char* const rowStart = to;
      to = std::copy(row.content().begin(), row.content().end(), to);
      if (!row.border().empty()) {
        // Blanks up to the border column.
        while (to - rowStart < Border - 1) *to++ = ' ';
        to = std::copy(row.border().begin(), row.border().end(), to);
      }
      while (to > rowStart && to[-1] == ' ') --to;
      *to++ = '\n';
    }
    return to;
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeTextWriter(const BatchLayout& layout, std::span<const Field>) {
  if (layout.dataSet == DataSet::us) {
    return std::make_unique<TextWriter<UsBoxRow, record_box::us::borderColumn, usRecordBoxRows>>();
  }
  return std::make_unique<TextWriter<BoxRow, record_box::borderColumn, recordBoxRows>>();
}

}  // namespace vorlix
