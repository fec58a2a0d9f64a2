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
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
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

// Whether the system holds a TCP connection of 127.0.0.1 from port `local` to port `remote`
// that has not been closed: /proc/net/tcp lists each one by its ends, in hexadecimal.
bool connectionHeld(std::uint16_t local, std::uint16_t remote) {
  const auto end = [](std::uint16_t port) {
    char text[16];
    std::snprintf(text, sizeof text, "0100007F:%04X", static_cast<unsigned>(port));
    return std::string(text);
  };
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, from, to;
    fields >> slot >> from >> to;
    if (from == end(local) && to == end(remote)) return true;
  }
  return false;
}

// A client that resets its connection while its answer is made: the write of the whole body
// fails with nothing of it sent, and the log tells the response cut with no bytes, not the
// size of the body that never went.
TEST(HttpServerTest, AWholeBodyThatCannotBeWrittenIsLoggedCutWithTheBytesThatWent) {
  const TestDeadline deadline;
  std::mutex mutex;
  std::condition_variable changed;
  bool answering = false;
  bool reset = false;
  ServerFaults faults;
  faults.answering = [&] {
    std::unique_lock lock(mutex);
    answering = true;
    changed.notify_all();
    changed.wait(lock, [&] { return reset; });
  };
  ServerSettings settings;
  settings.faults = &faults;
  RunningServer server(settings);

  net::io_context io;
  tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), server.port()});
  const std::uint16_t client = socket.local_endpoint().port();
  http::request<http::empty_body> request{http::verb::get, "/api/identities?count=1&seed=1", 11};
  request.set(http::field::host, "test");
  http::write(socket, request);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answering; });
  }
  EXPECT_TRUE(connectionHeld(server.port(), client)) << "/proc/net/tcp does not list it";
  socket.set_option(net::socket_base::linger(true, 0));
  socket.close();
  // The reset has reached the server's end once the system has closed it.
  while (connectionHeld(server.port(), client)) std::this_thread::yield();
  {
    const std::lock_guard lock(mutex);
    reset = true;
  }
  changed.notify_all();
  server.stop();

  const std::vector<std::string> lines = server.lines();
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].ends_with("\"GET /api/identities?count=1&seed=1 HTTP/1.1\" 200 - cut\n"))
      << lines[0];
}

}  // namespace
}  // namespace vorlix
