/*
 * Raises the exception for a box row that overruns its border.
 */
#include "screens/record_formats.h"

#include <stdexcept>

namespace vorlix {

// Never returns normally.
void BoxTextWriter::tooLong() {
  throw std::length_error("a row of the record box runs past its border");
}

}  // namespace vorlix
