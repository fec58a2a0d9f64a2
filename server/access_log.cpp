/*
 * Builds one access log line from left to right: the local date and its UTC offset are formatted
 * first, then the fields are appended in order. Only the request line is escaped; the host goes in
 * as given.
 */
#include "server/access_log.h"

#include <array>
#include <cstdio>

namespace vorlix {

std::string accessLogLine(std::string_view host, std::time_t when, std::string_view requestLine,
                          unsigned status, std::uint64_t bytes, bool cut) {
  std::tm local{};
  localtime_r(&when, &local);
  std::array<char, 64> date{};
  // strftime returns 0 when the text does not fit, which leaves an empty date here.
  date[std::strftime(date.data(), date.size(), "%d/%b/%Y:%H:%M:%S", &local)] = '\0';
  // Minutes east of UTC; every zone is within a day of it.
  const int offset = static_cast<int>(local.tm_gmtoff / 60);
  // The sign is printed separately, so the magnitude is split: -300 gives -0500 and 330 gives
  // +0530.
  const int minutes = (offset < 0 ? -offset : offset) % (24 * 60);
  std::array<char, 16> zone{};
  std::snprintf(zone.data(), zone.size(), "%c%02d%02d", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);

  std::string line(host);
  line += " - - [";
  line += date.data();
  line += ' ';
  line += zone.data();
  line += "] \"";
  constexpr std::string_view hex = "0123456789ABCDEF";
  for (const char c : requestLine) {
    // Unsigned, so that a byte such as 0xC3 indexes the hex digits with 12 and 3, not with a
    // negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      line += c;
    } else {
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 0xf];
    }
  }
  line += "\" " + std::to_string(status) + " " + (bytes == 0 ? "-" : std::to_string(bytes)) +
          (cut ? " cut\n" : "\n");
  return line;
}

}  // namespace vorlix
