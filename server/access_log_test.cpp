#include "server/access_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vorlix {
namespace {

// The time zone for the length of a test, so that the local time in a line is known.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~InZone() {
    if (old_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", old_.c_str(), 1);
    }
    ::tzset();
  }

 private:
  std::string old_;
};

// 2026-12-26 07:30:05 UTC.
constexpr std::time_t when = 1798270205;

TEST(AccessLogTest, ALineIsInTheCommonLogFormat) {
  const InZone utc("UTC");
  EXPECT_EQ(accessLogLine("127.0.0.1", when, "GET /api/identities?count=1 HTTP/1.1", 200, 231),
            "127.0.0.1 - - [26/Dec/2026:07:30:05 +0000] \"GET /api/identities?count=1 HTTP/1.1\" "
            "200 231\n");
  EXPECT_EQ(accessLogLine("::1", when, "HEAD / HTTP/1.0", 200, 0),
            "::1 - - [26/Dec/2026:07:30:05 +0000] \"HEAD / HTTP/1.0\" 200 -\n");
  // A response cut short says so after what went of it.
  EXPECT_EQ(accessLogLine("::1", when, "GET / HTTP/1.1", 200, 65536, true),
            "::1 - - [26/Dec/2026:07:30:05 +0000] \"GET / HTTP/1.1\" 200 65536 cut\n");
  EXPECT_EQ(accessLogLine("::1", when, "-", 503, 0, true),
            "::1 - - [26/Dec/2026:07:30:05 +0000] \"-\" 503 - cut\n");
}

TEST(AccessLogTest, TheDateIsLocalTimeWithItsOffset) {
  const InZone zone("EST5");
  EXPECT_EQ(accessLogLine("h", when, "GET / HTTP/1.1", 404, 10),
            "h - - [26/Dec/2026:02:30:05 -0500] \"GET / HTTP/1.1\" 404 10\n");
  const InZone india("IST-5:30");
  EXPECT_EQ(accessLogLine("h", when, "-", 400, 10),
            "h - - [26/Dec/2026:13:00:05 +0530] \"-\" 400 10\n");
}

// A client's bytes cannot end the quotes, split the line or reach a terminal as a sequence.
TEST(AccessLogTest, TheClientsBytesAreEscaped) {
  const InZone utc("UTC");
  EXPECT_EQ(accessLogLine("h", when, "GET /\"a\\b\x1b[31m\n\x7f\xc3\xa9 HTTP/1.1", 404, 1),
            "h - - [26/Dec/2026:07:30:05 +0000] \"GET /\\x22a\\x5Cb\\x1B[31m\\x0A\\x7F\\xC3\\xA9 "
            "HTTP/1.1\" 404 1\n");
}

}  // namespace
}  // namespace vorlix
