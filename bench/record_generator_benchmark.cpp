#include <benchmark/benchmark.h>

#include "generator/record_generator.h"
#include "generator/time_of_day.h"

namespace vorlix {
namespace {

// One record as the program draws it, the clock read included.
void BM_DrawRecordRealClock(benchmark::State& state) {
  RecordGenerator generator;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator.drawRecord(FirstNameList::male));
  }
}
BENCHMARK(BM_DrawRecordRealClock);

// One record without the clock read: reseed, eleven draws and the lookups.
void BM_DrawRecordConstantClock(benchmark::State& state) {
  RecordGenerator generator([] { return 45296.78f; });
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator.drawRecord(FirstNameList::female));
  }
}
BENCHMARK(BM_DrawRecordConstantClock);

// The clock read alone, to set beside the two above.
void BM_TimeOfDaySeconds(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(timeOfDaySeconds());
  }
}
BENCHMARK(BM_TimeOfDaySeconds);

// The clock read as the program reads it, again and again, its offset from UTC kept.
void BM_TimeOfDayClock(benchmark::State& state) {
  TimeOfDayClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(clock());
  }
}
BENCHMARK(BM_TimeOfDayClock);

}  // namespace
}  // namespace vorlix
