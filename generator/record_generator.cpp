#include "generator/record_generator.h"

namespace vorlix {

// The generator the program uses, compiled once here.
template class BasicRecordGenerator<RandomSource, std::function<float()>>;

}  // namespace vorlix
