#include "generator/record_generator.h"

namespace vorlix {

// The generators the program uses, compiled once here.
template class BasicRecordGenerator<RandomSource, std::function<float()>>;
template class BasicRecordGenerator<RandomSource, TimeOfDayClock>;

}  // namespace vorlix
