#include "generator/record_generator.h"

#include "generator/us_identity.h"

namespace vorlix {

PersonalRecord identityAt(std::uint64_t seed, std::uint64_t ordinal,
                          std::optional<FirstNameList> sex, DrawSet wanted, DataSet set) {
  switch (set) {
    case DataSet::classic:
      return identityAt(seed, ordinal, sex, wanted);
    case DataSet::us:
      return usIdentityAt(seed, ordinal, sex, wanted);
  }
  return identityAt(seed, ordinal, sex, wanted);
}

// The generator the program uses, compiled once here.
template class BasicRecordGenerator<RandomSource, std::function<float()>>;

}  // namespace vorlix
