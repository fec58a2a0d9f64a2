#include "batch/batch.h"

#include <cstdint>

#include "batch/output_buffer.h"
#include "batch/progress_meter.h"
#include "console/descriptor_io.h"
#include "console/errors.h"
#include "generator/record_generator.h"

namespace vorlix {
namespace {

// An unseeded batch reads the clock for every record: the clock that keeps the local offset.
using BatchRecordGenerator = BasicRecordGenerator<RandomSource, TimeOfDayClock>;

// The buffer is written once it holds this much, so every write but the last is nearly full
// and no record has to be split across two writes.
constexpr std::size_t flushAt = OutputBuffer::capacity - maxRecordSize;

BatchRecordGenerator makeGenerator(const BatchOptions& options) {
  if (options.seed) return BatchRecordGenerator::byOrdinal(RandomSource(*options.seed));
  return BatchRecordGenerator(TimeOfDayClock{}, RandomSource::fromEntropy());
}

}  // namespace

void writeBatch(const BatchOptions& options, int output, std::optional<int> progress) {
  const std::uint64_t count = options.layout.count;
  BatchRecordGenerator generator = makeGenerator(options);
  const RecordWriter writer(options.layout);
  OutputBuffer out(output);
  std::optional<ProgressMeter> meter;
  if (progress) meter.emplace(count, ProgressMeter::Clock::now());
  const auto erase = [&] {
    if (!meter) return;
    const std::string_view text = meter->finish();
    if (!text.empty()) writeAll(*progress, text);
  };
  try {
    out.append(writer.start());
    for (std::uint64_t index = 0; index < count; ++index) {
      const PersonalRecord record = generator.drawIdentity(options.sex);
      // The next record's clock reading is taken before this one is written, so the writing
      // and the next record's draws can overlap.
      if (index + 1 < count) generator.readClockAhead();
      out.commit(writer.write(out.reserve(maxRecordSize), record, index));
      if (out.pending() >= flushAt) {
        out.flush();
        if (meter) {
          const std::string_view line = meter->update(index + 1, ProgressMeter::Clock::now());
          if (!line.empty()) writeAll(*progress, line);
        }
      }
    }
    out.append(writer.end());
    out.flush();
  } catch (const FatalError&) {
    // The message that follows gets a line of its own.
    erase();
    throw;
  }
  erase();
}

}  // namespace vorlix
