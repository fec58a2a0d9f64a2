// Fuzzes the command line: any bytes, split at NUL bytes into arguments, through
// parseCommandLine, and the part after the first '=' of each also through the field list's
// reader.
//
// Checked: no crash; a refusal is a usage error with a message of printable ASCII alone (what
// it quotes from the arguments quoted, so nothing reaches a terminal raw) on one line; an
// accepted batch is one the batch writer takes (its layout builds a writer whose records fit
// the room it says) and in which the options together find no problem; and the same arguments
// parsed again give the same answer, as getopt keeps no state between scans.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "batch/formats.h"
#include "batch/option_readers.h"
#include "fuzz/fuzz_check.h"
#include "generator/record_generator.h"

namespace {

bool printableLine(std::string_view message) {
  if (message.empty()) return false;
  for (const char c : message) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t from = 0; from <= bytes.size();) {
    const std::size_t nul = bytes.find('\0', from);
    args.emplace_back(bytes.substr(from, nul - from));
    if (nul == std::string_view::npos) break;
    from = nul + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());

  const auto parsed = vorlix::parseCommandLine(argv);
  FUZZ_CHECK(parsed == vorlix::parseCommandLine(argv));
  if (const auto* error = std::get_if<vorlix::UsageError>(&parsed)) {
    FUZZ_CHECK(printableLine(error->message));
  } else {
    const vorlix::Options& options = std::get<vorlix::Options>(parsed);
    if (options.action == vorlix::Options::Action::batch) {
      const vorlix::BatchLayout& layout = options.batch.layout;
      FUZZ_CHECK(layout.count >= 1 && layout.count <= vorlix::largestCount);
      FUZZ_CHECK(options.batch.first - 1 <= vorlix::largestCount - layout.count);
      const auto writer = vorlix::writerFor(layout);
      std::string room(writer->maxRecordSize() * 2 + vorlix::RecordWriter::slack, '\0');
      const vorlix::PersonalRecord record = vorlix::identityAt(
          options.batch.seed.value_or(1), options.batch.first, options.batch.sex);
      const char* end = writer->write(room.data(), record, layout.count - 1);
      FUZZ_CHECK(static_cast<std::size_t>(end - room.data()) <= writer->maxRecordSize());
    }
  }
  for (const std::string& arg : args) {
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) continue;
    const auto fields = vorlix::readFields(std::string_view(arg).substr(equals + 1));
    if (const auto* refusal = std::get_if<vorlix::Refusal>(&fields)) {
      FUZZ_CHECK(printableLine(refusal->message));
    } else {
      FUZZ_CHECK(std::get<vorlix::FieldSelection>(fields).size() >= 1);
    }
  }
  return 0;
}
