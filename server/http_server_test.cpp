#include "server/http_server.h"

// Asio's headers use std::exchange without including <utility> in Boost 1.74.
#include <utility>
// clang-format off
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/test_deadline.h"

namespace vorlix {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// A server on a thread of its own, and what it logs.
class RunningServer {
 public:
  explicit RunningServer(ServerSettings settings)
      : server_(onAnyPort(std::move(settings)), [this](std::string_view line) {
          const std::lock_guard lock(mutex_);
          lines_.emplace_back(line);
        }) {
    port_ = server_.listen().port;
    thread_ = std::thread([this] { server_.run(); });
  }
  ~RunningServer() {
    if (thread_.joinable()) stop();
  }

  /// Stops it and says how long it took to end.
  std::chrono::milliseconds stop() {
    const auto start = std::chrono::steady_clock::now();
    server_.stop();
    thread_.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  std::uint16_t port() const { return port_; }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static ServerSettings onAnyPort(ServerSettings settings) {
    settings.address = {"127.0.0.1", 0};
    return settings;
  }

  std::mutex mutex_;
  std::vector<std::string> lines_;
  HttpServer server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

struct Got {
  unsigned status = 0;  // 0: no answer
  bool whole = false;
  std::size_t bytes = 0;
};

// One request on a connection of its own, read to its end or to where the server cut it.
Got fetch(std::uint16_t port, const std::string& target) {
  net::io_context io;
  tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), port});
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "test");
  request.keep_alive(false);
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(boost::none);
  beast::error_code ec;
  http::read(socket, buffer, parser, ec);
  Got got;
  if (parser.is_header_done()) got.status = parser.get().result_int();
  got.whole = !ec;
  got.bytes = parser.get().body().size();
  return got;
}

// Exceptions that a fault would throw, planted where the answer is made and where a streamed
// body's pieces are taken, never leak the connection: with room for four at once, each of
// 600 requests is answered after them, each is logged, those cut short as cut, and the server
// stops at once when it has nothing under way.
TEST(HttpServerTest, ASessionThatThrowsFreesItsConnectionAndIsLogged) {
  const TestDeadline deadline(std::chrono::seconds(120));
  std::atomic<int> answers = 0;
  std::atomic<int> pieces = 0;
  ServerFaults faults;
  faults.answering = [&] {
    if (++answers % 5 == 0) throw std::runtime_error("planted in the answer");
  };
  faults.streaming = [&] {
    if (++pieces % 7 == 0) throw std::runtime_error("planted in the stream");
  };
  ServerSettings settings;
  settings.threads = 2;
  settings.maxConnections = 4;
  settings.faults = &faults;
  RunningServer server(settings);

  constexpr int requests = 600;
  int whole = 0;
  int failed = 0;
  int cut = 0;
  for (int n = 0; n < requests; ++n) {
    // Every other one a body of several runs, streamed by the pool.
    const Got got = fetch(server.port(), n % 2 ? "/api/identities?count=2000&format=csv&seed=1"
                                               : "/api/identities?count=1&seed=1");
    ASSERT_NE(got.status, 503u) << "request " << n << ": the connections are used up";
    ASSERT_TRUE(got.status == 200 || got.status == 500) << "request " << n << ": " << got.status;
    if (got.status == 500) {
      ++failed;
    } else if (got.whole) {
      ++whole;
    } else {
      ++cut;
    }
  }
  EXPECT_EQ(failed, requests / 5);
  EXPECT_GT(cut, 0);
  EXPECT_GT(whole, requests / 4);
  EXPECT_LT(server.stop(), std::chrono::milliseconds(1000)) << "the stop waited for the drain";

  const std::vector<std::string> lines = server.lines();
  const auto count = [&](std::string_view part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(count("\" 200 ") + count("\" 500 "), requests);
  EXPECT_EQ(count("\" 500 "), failed);
  EXPECT_EQ(count(" cut\n"), cut);
  EXPECT_EQ(count("vorlix: a connection ended on an unexpected error: planted in the stream\n"),
            cut);
  EXPECT_EQ(count("vorlix: cannot answer a request: planted in the answer\n"), failed);
}

}  // namespace
}  // namespace vorlix
