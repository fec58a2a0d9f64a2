// Fuzzes readIdentitiesQuery with any bytes as the query string of GET /api/identities.
//
// A query is the one thing of a request that the server reads into a batch, so whatever it
// holds must end in one of two ways. A refusal is a message of printable ASCII alone, the
// client's bytes quoted within it, that errorBody writes as a JSON object which reads back as the
// same message. An acceptance is a batch that the batch writer takes as it stands: a count
// within the limit, ids within a signed 64-bit column, a table that is a plain identifier no
// database reserves, fields each of the table and of the data set, options only with the
// formats they apply to, and headers' values without a control byte. Each accepted batch is written
// whole (the limit here is small), and what it writes fits the room that its writer says it needs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "batch/batch.h"
#include "batch/batch_stream.h"
#include "batch/fields.h"
#include "batch/formats.h"
#include "batch/sql_keywords.h"
#include "fuzz/fuzz_check.h"
#include "server/identities_api.h"

namespace {

// Small enough that each accepted batch is written whole, large enough for runs of several
// identities and a few INSERT statements' worth of the start of one.
constexpr std::uint64_t maxCount = 300;

bool printableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The string that the JSON string literal `literal` (without its quotes) stands for, as RFC 8259
// reads it; nothing when it is not a valid literal. Only \u escapes below 0x80 are decoded,
// which is all that a message of printable ASCII needs.
std::optional<std::string> jsonString(std::string_view literal) {
  std::string text;
  for (std::size_t at = 0; at < literal.size(); ++at) {
    const char c = literal[at];
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++at == literal.size()) return std::nullopt;
    switch (literal[at]) {
      case '"':
      case '\\':
      case '/':
        text += literal[at];
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'u': {
        if (literal.size() - at < 5) return std::nullopt;
        int code = 0;
        for (std::size_t digit = 1; digit <= 4; ++digit) {
          const int value = hexValue(literal[at + digit]);
          if (value < 0) return std::nullopt;
          code = code * 16 + value;
        }
        if (code >= 0x80) return std::nullopt;
        text += static_cast<char>(code);
        at += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return text;
}

void checkRefusal(const std::string& message) {
  FUZZ_CHECK(!message.empty());
  FUZZ_CHECK(printableAscii(message));
  const std::string body = vorlix::errorBody(message);
  constexpr std::string_view before = "{\"error\": \"";
  constexpr std::string_view after = "\"}\n";
  FUZZ_CHECK(body.size() >= before.size() + after.size());
  FUZZ_CHECK(std::string_view(body).substr(0, before.size()) == before);
  FUZZ_CHECK(std::string_view(body).substr(body.size() - after.size()) == after);
  const auto decoded = jsonString(
      std::string_view(body).substr(before.size(), body.size() - before.size() - after.size()));
  FUZZ_CHECK(decoded.has_value());
  FUZZ_CHECK(*decoded == message);
}

void checkAcceptance(const vorlix::IdentitiesRequest& request) {
  const vorlix::BatchOptions& batch = request.batch;
  const vorlix::BatchLayout& layout = batch.layout;
  const vorlix::FormatInfo& format = vorlix::formatInfo(layout.format);
  FUZZ_CHECK(layout.count >= 1 && layout.count <= maxCount);
  FUZZ_CHECK(batch.first >= 1 && batch.first - 1 <= vorlix::largestCount - layout.count);
  FUZZ_CHECK(batch.shard.count >= 1 && batch.shard.index >= 1 &&
             batch.shard.index <= batch.shard.count);
  // A part of a batch is only a part of the whole when every part has one seed.
  FUZZ_CHECK(batch.shard == vorlix::Shard{} || batch.seed.has_value());
  if (layout.fields) {
    FUZZ_CHECK(format.takesFields);
    FUZZ_CHECK(layout.fields->size() >= 1);
    for (const std::size_t index : *layout.fields) FUZZ_CHECK(index < vorlix::fields.size());
  }
  if (!layout.header) FUZZ_CHECK(format.hasHeader);
  if (layout.table != vorlix::defaultTable) FUZZ_CHECK(format.takesTable);
  FUZZ_CHECK(vorlix::isPlainIdentifier(layout.table));
  FUZZ_CHECK(!vorlix::reservedTableNameProblem(layout.table));

  // A schema is a table's, and a field chosen is one the data set has values for.
  if (layout.schemaOnly) FUZZ_CHECK(format.takesTable);
  if (layout.fields) {
    for (const std::size_t index : *layout.fields) {
      FUZZ_CHECK(vorlix::fields[index].isIn(layout.dataSet));
    }
  }

  // What goes into the response's header fields.
  FUZZ_CHECK(printableAscii(vorlix::contentTypeOf(layout)));
  FUZZ_CHECK(printableAscii(vorlix::downloadNameOf(layout.format)));

  // The batch written whole: no more than its writer's room for each identity.
  const vorlix::StreamPlan plan = vorlix::planOf(batch, batch.seed.value_or(1));
  FUZZ_CHECK(plan.begin <= plan.end && plan.end <= layout.count);
  vorlix::BatchStream stream(plan, 1);
  const auto writer = vorlix::writerFor(layout);
  std::uint64_t bytes = 0;
  for (std::string_view piece = stream.next(); !piece.empty(); piece = stream.next()) {
    bytes += piece.size();
  }
  FUZZ_CHECK(stream.identitiesGiven() == plan.end - plan.begin);
  FUZZ_CHECK(bytes <= writer->start().size() + writer->end().size() +
                          (plan.end - plan.begin) * writer->maxRecordSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  const auto read = vorlix::readIdentitiesQuery(query, maxCount);
  // The same query is read the same way every time.
  const auto again = vorlix::readIdentitiesQuery(query, maxCount);
  FUZZ_CHECK(read.index() == again.index());
  if (const auto* refusal = std::get_if<vorlix::Refusal>(&read)) {
    FUZZ_CHECK(std::get<vorlix::Refusal>(again).message == refusal->message);
    checkRefusal(refusal->message);
    return 0;
  }
  const auto& request = std::get<vorlix::IdentitiesRequest>(read);
  const auto& second = std::get<vorlix::IdentitiesRequest>(again);
  FUZZ_CHECK(request.batch == second.batch && request.download == second.download);
  checkAcceptance(request);
  return 0;
}
