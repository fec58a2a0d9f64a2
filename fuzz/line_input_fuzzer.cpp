// Fuzzes typed-line input the way the console runs it: terminal bytes go through the KeyDecoder,
// each key into a LineEditor, and the line is shown by a LineField on a VirtualScreen. A line
// that is entered (or ended by Ctrl-D) is followed by a fresh one where the cursor stands, as
// after a prompt.
//
// Input: the first two bytes place the first line's field (row, column); every later byte is fed
// to the decoder, except 0xFF, which stands for the escape wait running out (expire()). The
// decoder gives 0xFF no meaning of its own (it begins no UTF-8 character and is no C1 control; in
// a mouse report it is a value, as 0x80 to 0xFE are), so nothing is left out by that.
//
// Checked after every key: the editor's line is at most 255 printable characters with the cursor
// inside it, the screen's cursor is on the screen, and the field shows the line (and blanks where
// a longer one stood) with the screen's cursor at the editor's. At the end every cell of the
// screen must hold printable ASCII (checked once, as 2,000 cells a key would slow the fuzzer
// tenfold).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/line_field.h"
#include "console/virtual_screen.h"
#include "fuzz/fuzz_check.h"

namespace {

using vorlix::Key;
using vorlix::KeyCode;
using vorlix::LineEditor;
using vorlix::LineField;
using vorlix::screenColumns;
using vorlix::screenRows;
using vorlix::VirtualScreen;

constexpr unsigned char expireByte = 0xFF;

bool isPrintable(char c) { return c >= ' ' && c <= '~'; }

// One typed line in progress, with what the harness knows of where its field stands.
class TypedLine {
 public:
  explicit TypedLine(VirtualScreen& screen)
      : screen_(screen),
        field_(screen),
        onLastRow_(screen.cursorRow() == screenRows),
        startColumn_(screen.cursorColumn()) {}

  // Applies one key as the console does; false when the line has ended.
  bool apply(const Key& key) {
    switch (editor_.apply(key)) {
      case LineEditor::Outcome::editing:
        field_.show(editor_);
        widest_ = std::max(widest_, editor_.text.size());
        checkEditor();
        checkField();
        return true;
      case LineEditor::Outcome::entered:
        field_.enter(editor_);
        FUZZ_CHECK(screen_.cursorColumn() == 1);
        checkEditor();
        return false;
      case LineEditor::Outcome::quit:
        FUZZ_CHECK(editor_.text.empty());
        return false;
    }
    return false;
  }

 private:
  void checkEditor() const {
    FUZZ_CHECK(editor_.text.size() <= LineEditor::maxLength);
    FUZZ_CHECK(editor_.cursor <= editor_.text.size());
    FUZZ_CHECK(std::all_of(editor_.text.begin(), editor_.text.end(), isPrintable));
  }

  // The field's cells, counted from its first one, in reading order across the screen.
  void checkField() const {
    const std::size_t cursorCell = static_cast<std::size_t>(
        (screen_.cursorRow() - 1) * screenColumns + screen_.cursorColumn() - 1);
    std::size_t startCell = 0;
    std::size_t cells = widest_;
    if (onLastRow_) {
      // Row 25 never scrolls: the field stays where it started and shows what fits in the row.
      startCell = static_cast<std::size_t>((screenRows - 1) * screenColumns + startColumn_ - 1);
      cells = std::min<std::size_t>(cells, screenColumns - startColumn_ + 1);
      const std::size_t expectedCursor =
          std::min<std::size_t>(startCell + editor_.cursor, screenRows * screenColumns - 1);
      FUZZ_CHECK(cursorCell == expectedCursor);
    } else {
      // A field above row 25 may have scrolled up; the cursor tells where it now starts.
      FUZZ_CHECK(cursorCell >= editor_.cursor);
      startCell = cursorCell - editor_.cursor;
      FUZZ_CHECK(startCell + widest_ < static_cast<std::size_t>(screenRows * screenColumns));
    }
    for (std::size_t i = 0; i < cells; ++i) {
      const std::size_t cell = startCell + i;
      const int row = static_cast<int>(cell / screenColumns) + 1;
      const int column = static_cast<int>(cell % screenColumns) + 1;
      const char expected = i < editor_.text.size() ? editor_.text[i] : ' ';
      FUZZ_CHECK(screen_.cell(row, column).character == expected);
    }
  }

  VirtualScreen& screen_;
  LineEditor editor_;
  LineField field_;
  bool onLastRow_;
  int startColumn_;
  std::size_t widest_ = 0;  // the longest line this field has shown
};

void checkCursor(const VirtualScreen& screen) {
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= screenRows);
  FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= screenColumns);
}

void checkCells(const VirtualScreen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      FUZZ_CHECK(isPrintable(screen.cell(row, column).character));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  VirtualScreen screen;
  screen.moveCursor(1 + data[0] % screenRows, 1 + data[1] % screenColumns);
  vorlix::KeyDecoder decoder;
  std::optional<TypedLine> line(std::in_place, screen);

  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == expireByte) {
      decoder.expire();
      FUZZ_CHECK(!decoder.awaitingMore());
    } else {
      decoder.feed(data[i]);
    }
    while (const std::optional<Key> key = decoder.next()) {
      FUZZ_CHECK(key->code != KeyCode::character || isPrintable(key->character));
      if (!line->apply(*key)) line.emplace(screen);
      checkCursor(screen);
    }
  }
  checkCells(screen);
  return 0;
}
