#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vorlix {

/// One line of the Common Log Format, as web servers write their access logs:
/// `host ident authuser [date] "request line" status bytes`, ident and authuser "-", the date
/// in local time with its offset from UTC ("[26/Dec/2026:07:30:00 +0000]"), and `bytes` the
/// body's that went, "-" for none; a response cut short (its client gone, too slow, or the server
/// stopped) has " cut" after them. The request line is the client's: a double quote, a backslash
/// and every byte that is not printable ASCII in it are written as \xHH, so that no client can
/// end the quotes, split the line or send a control sequence to a terminal that shows the log.
/// The date is made with localtime_r, which any thread may call.
std::string accessLogLine(std::string_view host, std::time_t when, std::string_view requestLine,
                          unsigned status, std::uint64_t bytes, bool cut = false);

}  // namespace vorlix
