#pragma once

#include <cstddef>

#include "console/line_editor.h"
#include "console/virtual_screen.h"

namespace vorlix {

/// Where a typed line stands on the screen. It starts at the cursor that the prompt left and
/// runs on over as many rows as it needs; when it would reach below row 24, the screen scrolls up
/// under it. (A line typed on row 25, which never scrolls, shows only what fits there.)
class LineField {
 public:
  /// A field that starts at the screen's cursor.
  explicit LineField(VirtualScreen& screen);

  /// Shows the editor's line in the current colours, blanks what an earlier, longer version left
  /// behind, and puts the screen's cursor at the editor's cursor.
  void show(const LineEditor& editor);
  /// Ends the line: the cursor goes after its last character and then to a new row.
  void enter(const LineEditor& editor);

 private:
  /// The row and column of the offset-th cell of the field, counted on from its start.
  int rowOf(std::size_t offset) const;
  int columnOf(std::size_t offset) const;
  /// Puts the screen's cursor on the offset-th cell, or as near as the screen allows.
  void placeCursor(std::size_t offset);

  VirtualScreen& screen_;
  int startRow_;
  int startColumn_;
  std::size_t shown_ = 0;  // how many cells the last show() wrote
};

}  // namespace vorlix
