/*
 * Checks readListenAddress in both directions, addresses that it reads and texts that it refuses,
 * and then authorityOf, which puts an address back into text. The first two tests go through
 * tables of a text and its expected result, with the text as the trace that tells which row
 * failed.
 */
#include "server/listen_address.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

TEST(ListenAddressTest, ReadsAPortAndAHostBeforeIt) {
  // A text without a colon is a port, and the host keeps its default. Ports 0 and 65535 are the
  // ends of the range. Brackets are taken off the host, while a zone such as %lo stays in it.
  const std::pair<std::string, ListenAddress> cases[] = {
      {"", {"127.0.0.1", 8080}},
      {"9000", {"127.0.0.1", 9000}},
      {"0", {"127.0.0.1", 0}},
      {"0.0.0.0:80", {"0.0.0.0", 80}},
      {"localhost:65535", {"localhost", 65535}},
      {"[::1]:8080", {"::1", 8080}},
      {"[::]:0", {"::", 0}},
      {"[fe80::1%lo]:8080", {"fe80::1%lo", 8080}},
  };
  for (const auto& [text, address] : cases) {
    SCOPED_TRACE(text);
    const Reading<ListenAddress> read = readListenAddress(text);
    ASSERT_TRUE(std::holds_alternative<ListenAddress>(read)) << std::get<Refusal>(read).message;
    EXPECT_EQ(std::get<ListenAddress>(read), address);
  }
}

TEST(ListenAddressTest, SaysWhatIsWrongWithAnAddressItCannotRead) {
  const std::string notAnAddress =
      "the host must be an IP address, such as 127.0.0.1 or [::1], or localhost";
  // The port is read before the host is checked, so "a:" with a bad port is refused for the port
  // though "a" is no address either. "::1:8080" splits at its last colon, and the colons left in
  // the host give it away as IPv6.
  const std::pair<std::string, std::string> cases[] = {
      {"http", "invalid address 'http': not a whole number"},
      {"65536", "invalid address '65536': it must be from 0 to 65535"},
      {"-1", "invalid address '-1': it must be from 0 to 65535"},
      {"host:", "invalid address 'host:': not a whole number"},
      {":8080", "invalid address ':8080': the host before ':' is empty"},
      {"::1:8080",
       "invalid address '::1:8080': an IPv6 address goes in brackets, as in [::1]:8080"},
      {"[::1", "invalid address '[::1': an IPv6 address needs its closing ']'"},
      {"[::1]", "invalid address '[::1]': it must be [HOST:]PORT, as in [::1]:8080"},
      {"[]:80", "invalid address '[]:80': the host between '[' and ']' is empty"},
      {"a:\x1b[31m", "invalid address 'a:\\033[31m': not a whole number"},
      // No name but localhost is looked up, and no address that is not one.
      {"999.1.1.1:8080", "invalid address '999.1.1.1:8080': " + notAnAddress},
      {"example.com:80", "invalid address 'example.com:80': " + notAnAddress},
      {"127.1:80", "invalid address '127.1:80': " + notAnAddress},
      {"[::g]:80", "invalid address '[::g]:80': " + notAnAddress},
      {"LOCALHOST:80", "invalid address 'LOCALHOST:80': " + notAnAddress},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const Reading<ListenAddress> read = readListenAddress(text);
    // Stops the test here if the text was read after all, since std::get on the next line would
    // throw.
    ASSERT_TRUE(std::holds_alternative<Refusal>(read));
    EXPECT_EQ(std::get<Refusal>(read).message, message);
  }
}

// A colon in the host is what calls for brackets, so IPv4 addresses and localhost go without.
TEST(ListenAddressTest, AnIpv6AddressIsShownInBrackets) {
  EXPECT_EQ(authorityOf({"127.0.0.1", 8080}), "127.0.0.1:8080");
  EXPECT_EQ(authorityOf({"::1", 80}), "[::1]:80");
  EXPECT_EQ(authorityOf({"localhost", 1}), "localhost:1");
}

}  // namespace
}  // namespace vorlix
