#pragma once

// The writers of values split by a separator, one identity a line:
//   csv  comma-separated values, RFC 4180; a header line of the field names first; lines end
//        in LF.
//   tsv  PostgreSQL's COPY text format: values split by a tab, rows by LF; a header line first.

#include <memory>
#include <span>

#include "batch/record_writer.h"

namespace vorlix {

/// The writers of csv and tsv: `layout.fields` given, places in `table`.
std::unique_ptr<RecordWriter> makeCsvWriter(const BatchLayout& layout,
                                            std::span<const Field> table);
std::unique_ptr<RecordWriter> makeTsvWriter(const BatchLayout& layout,
                                            std::span<const Field> table);

}  // namespace vorlix
