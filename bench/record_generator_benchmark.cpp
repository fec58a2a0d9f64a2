#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "generator/card_number.h"
#include "generator/city_parts.h"
#include "generator/record_generator.h"
#include "generator/time_of_day.h"
#include "generator/us_identity.h"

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

// Identity k of a seed, every draw made, in each data set: the us set's draws are alias draws
// into tables of up to 88,799 rows, its card a keyed permutation.
void BM_IdentityAt(benchmark::State& state) {
  const auto set = static_cast<DataSet>(state.range(0));
  std::uint64_t ordinal = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(identityAt(1, ++ordinal, std::nullopt, DrawSet::all(), set));
  }
  state.SetLabel(std::string(dataSetInfo(set).name));
}
BENCHMARK(BM_IdentityAt)
    ->Arg(static_cast<int>(DataSet::classic))
    ->Arg(static_cast<int>(DataSet::us));

char* put(char* to, std::string_view text) { return std::copy(text.begin(), text.end(), to); }
char* putNumber(char* to, int value, int width) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto count = end - digits; count < width; ++count) *to++ = '0';
  return std::copy(digits, end, to);
}

// One line of the default CSV fields, as a batch writes them (no field of either set needs
// escaping): the identity's draws and the writing together, for the two sets side by side.
char* writeCsvLine(char* to, const PersonalRecord& r) {
  to = put(to, r.firstName);
  *to++ = ',';
  to = put(to, r.surname);
  *to++ = ',';
  to = put(to, r.sex == FirstNameList::female ? "female" : "male");
  *to++ = ',';
  to = putNumber(to, r.houseNumber, 0);
  *to++ = ' ';
  to = put(to, r.street);
  const CityParts parts = splitCityLine(r.cityLine);
  *to++ = ',';
  to = put(to, parts.city);
  *to++ = ',';
  to = put(to, parts.state);
  *to++ = ',';
  to = put(to, parts.zip);
  *to++ = ',';
  to = put(to, r.areaCode);
  *to++ = ' ';
  to = putNumber(to, r.exchange, 0);
  *to++ = '-';
  to = putNumber(to, r.lineNumber, r.lineNumberDigits);
  *to++ = ',';
  to = putNumber(to, r.birthCentury * 100 + r.birthYear, 4);
  *to++ = '-';
  to = putNumber(to, r.birthMonth, 2);
  *to++ = '-';
  to = putNumber(to, r.birthDay, 2);
  *to++ = ',';
  to = r.dataSet == DataSet::us ? putCardNumber(to, r.cardValue) : put(to, r.cardNumber.substr(1));
  *to++ = '\n';
  return to;
}

void BM_CsvLine(benchmark::State& state) {
  const auto set = static_cast<DataSet>(state.range(0));
  // The draws of the default fields: all but the UUID's.
  DrawSet wanted;
  for (std::size_t draw = 0; draw < wholeNumberDrawCount; ++draw) {
    wanted = wanted | DrawSet{static_cast<Draw>(draw)};
  }
  std::array<char, 256> line;
  std::uint64_t ordinal = 0;
  for (auto _ : state) {
    char* end = writeCsvLine(line.data(), identityAt(1, ++ordinal, std::nullopt, wanted, set));
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(dataSetInfo(set).name));
}
BENCHMARK(BM_CsvLine)->Arg(static_cast<int>(DataSet::classic))->Arg(static_cast<int>(DataSet::us));

}  // namespace
}  // namespace vorlix
