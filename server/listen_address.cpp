#include "server/listen_address.h"

// Asio's headers use std::exchange without including <utility> in Boost 1.74.
#include <utility>
// clang-format off
#include <boost/asio/ip/address.hpp>
// clang-format on

#include "base/quoting.h"

namespace vorlix {

Reading<ListenAddress> readListenAddress(std::string_view text) {
  ListenAddress address;
  if (text.empty()) return address;
  const auto refused = [&](std::string_view why) {
    return Refusal{"invalid address " + quote(text) + ": " + std::string(why)};
  };
  std::string_view port = text;
  if (text.starts_with('[')) {
    // An IPv6 address in brackets, as in a URL, so that its colons are not taken for the port's.
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return refused("an IPv6 address needs its closing ']'");
    address.host = std::string(text.substr(1, close - 1));
    if (address.host.empty()) return refused("the host between '[' and ']' is empty");
    if (close + 1 == text.size() || text[close + 1] != ':') {
      return refused("it must be [HOST:]PORT, as in [::1]:8080");
    }
    port = text.substr(close + 2);
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    address.host = std::string(text.substr(0, colon));
    if (address.host.empty()) return refused("the host before ':' is empty");
    if (address.host.find(':') != std::string::npos) {
      return refused("an IPv6 address goes in brackets, as in [::1]:8080");
    }
    port = text.substr(colon + 1);
  }
  const Reading<std::uint64_t> number = readWholeNumber("port", port, 0, 65535);
  if (const auto* refusal = std::get_if<Refusal>(&number)) {
    return refused(refusal->message.substr(refusal->message.find(": ") + 2));
  }
  address.port = static_cast<std::uint16_t>(std::get<std::uint64_t>(number));
  // An address is never looked up, so that a mistyped one (999.1.1.1) is not sent to the
  // system's resolver; localhost is the one name, looked up as the server starts.
  boost::system::error_code ec;
  boost::asio::ip::make_address(address.host, ec);
  if (ec && address.host != "localhost") {
    return refused("the host must be an IP address, such as 127.0.0.1 or [::1], or localhost");
  }
  return address;
}

std::string authorityOf(const ListenAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace vorlix
