#include "screens/batch.h"

#include <cstdint>

#include "console/descriptor_io.h"
#include "console/errors.h"
#include "generator/record_generator.h"
#include "screens/output_buffer.h"
#include "screens/progress_meter.h"
#include "screens/record_formats.h"

namespace vorlix {
namespace {

// An unseeded batch reads the clock for every record: the clock that keeps the local offset.
using BatchRecordGenerator = BasicRecordGenerator<RandomSource, TimeOfDayClock>;

// The buffer is written once it holds this much, so every write but the last is nearly full
// and no record has to be split across two writes.
constexpr std::size_t flushAt = OutputBuffer::capacity - 4096;

struct CsvFormat {
  static void start(OutputBuffer& out) { out.append(csvHeader); }
  void write(OutputBuffer& out, const IdentityDraws& draws) { writeCsvRecord(out, draws); }
};

struct JsonFormat {
  static void start(OutputBuffer&) {}
  void write(OutputBuffer& out, const IdentityDraws& draws) { writeJsonRecord(out, draws); }
};

// Identities one empty line apart.
struct TextFormat {
  static void start(OutputBuffer&) {}
  void write(OutputBuffer& out, const IdentityDraws& draws) {
    if (!first) out.append('\n');
    first = false;
    writeTextRecord(out, recordOf(draws), box);
  }
  BoxTextWriter box;
  bool first = true;
};

template <typename Format>
void run(const Options& options, BatchRecordGenerator& generator, OutputBuffer& out,
         std::optional<int> progress) {
  std::optional<ProgressMeter> meter;
  if (progress) meter.emplace(options.count, ProgressMeter::Clock::now());
  Format format;
  const auto erase = [&] {
    if (!meter) return;
    const std::string_view text = meter->finish();
    if (!text.empty()) writeAll(*progress, text);
  };
  try {
    Format::start(out);
    for (std::uint64_t done = 1; done <= options.count; ++done) {
      const IdentityDraws draws = generator.drawIdentityDraws(options.sex);
      // The next record's clock reading is taken before this one is written, so the writing
      // and the next record's draws can overlap.
      if (done < options.count) generator.readClockAhead();
      format.write(out, draws);
      if (out.pending() >= flushAt) {
        out.flush();
        if (meter) {
          const std::string_view line = meter->update(done, ProgressMeter::Clock::now());
          if (!line.empty()) writeAll(*progress, line);
        }
      }
    }
    out.flush();
  } catch (const FatalError&) {
    // The message that follows gets a line of its own.
    erase();
    throw;
  }
  erase();
}

BatchRecordGenerator makeGenerator(const Options& options) {
  if (options.seed) return BatchRecordGenerator::byOrdinal(RandomSource(*options.seed));
  return BatchRecordGenerator(TimeOfDayClock{}, RandomSource::fromEntropy());
}

}  // namespace

void writeBatch(const Options& options, int output, std::optional<int> progress) {
  BatchRecordGenerator generator = makeGenerator(options);
  OutputBuffer out(output);
  switch (options.format) {
    case RecordFormat::text:
      run<TextFormat>(options, generator, out, progress);
      break;
    case RecordFormat::csv:
      run<CsvFormat>(options, generator, out, progress);
      break;
    case RecordFormat::json:
      run<JsonFormat>(options, generator, out, progress);
      break;
  }
}

}  // namespace vorlix
