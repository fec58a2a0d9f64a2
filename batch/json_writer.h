#pragma once

// The writers of JSON:
//   json        JSON Lines: one object a line, the field names its keys; integers are bare
//               numbers, every other value a string.
//   json-array  One JSON array of the objects that json writes, one a line: a comma stands
//               before every object but the batch's first, so that shards put together are the
//               whole.

#include <memory>
#include <span>

#include "batch/record_writer.h"

namespace vorlix {

/// The writers of json and json-array: `layout.fields` given, places in `table`.
std::unique_ptr<RecordWriter> makeJsonWriter(const BatchLayout& layout,
                                             std::span<const Field> table);
std::unique_ptr<RecordWriter> makeJsonArrayWriter(const BatchLayout& layout,
                                                  std::span<const Field> table);

}  // namespace vorlix
