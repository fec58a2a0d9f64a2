#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "batch/option_readers.h"

namespace vorlix {

/// Where the server listens: a host (a name, an IPv4 address or an IPv6 one, without its
/// brackets) and a port, 0 for one that the system picks.
struct ListenAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;

  friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

/// Reads "[HOST:]PORT" as --serve takes it: "8080", "0.0.0.0:8080", "[::1]:8080",
/// "localhost:80"; an empty text is the default, loopback on port 8080. The host is an IPv4 or
/// IPv6 address, or `localhost`, the one name, looked up when the server listens; whether it is
/// an address of this machine shows then too.
Reading<ListenAddress> readListenAddress(std::string_view text);

/// The address as a URL's authority shows it: "127.0.0.1:8080", "[::1]:8080".
std::string authorityOf(const ListenAddress& address);

}  // namespace vorlix
