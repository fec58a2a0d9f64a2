#pragma once

#include <functional>

#include "generator/personal_record.h"
#include "generator/random_source.h"
#include "generator/time_of_day.h"

namespace vorlix {

/// Makes up personal records from fixed ranges and the lookup lists, reseeding
/// its random source from a clock reading before every record.
class RecordGenerator {
 public:
  /// Gives a reading in seconds since midnight, as `timeOfDaySeconds` does.
  using Clock = std::function<float()>;

  /// Uses `clock` for the reseed of every record and owns `source` for the
  /// whole of its life. Precondition: `clock` is callable.
  explicit RecordGenerator(Clock clock = timeOfDaySeconds, RandomSource source = RandomSource{});

  /// Reads the clock once, reseeds, makes eleven draws and returns a new record
  /// whose first name comes from `list`. Every field is set.
  PersonalRecord drawRecord(FirstNameList list);

 private:
  Clock clock_;
  RandomSource source_;
};

}  // namespace vorlix
