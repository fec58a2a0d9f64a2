#pragma once

// The writer of text: each identity as the record box that the record screen shows, from its
// first heading row to its last, with trailing blanks trimmed; one empty line between
// identities. The us set's box is wider, to hold its longest names and places.

#include <memory>
#include <span>

#include "batch/record_writer.h"

namespace vorlix {

/// The writer of text, which writes every field of the box whatever `layout.fields` says.
std::unique_ptr<RecordWriter> makeTextWriter(const BatchLayout& layout,
                                             std::span<const Field> table);

}  // namespace vorlix
