#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/identities_api.h"
#include "server/listen_address.h"

namespace vorlix {

/// Places where a test makes the server fail as a fault in it would, each called there: what it
/// throws goes where such a fault's exception goes. The program sets none; nothing from outside
/// can reach them.
struct ServerFaults {
  std::function<void()> answering;  ///< as the answer to a request is made
  std::function<void()> streaming;  ///< as each piece of a streamed body is taken
};

/// How the server runs, and the limits that hold it against slow, hostile and leaving clients.
struct ServerSettings {
  ListenAddress address;
  /// Threads that serve, 1 serving from the caller's; as many again make the pieces of the
  /// bodies streamed, one pool that all the downloads share.
  unsigned threads = 1;
  std::uint64_t maxCount = defaultMaxCount;  ///< The most identities one request may ask for.
  bool logRequests = true;                   ///< One line a request on the log, or none.

  /// How long a client may take to send a request's header once it has connected, or once the
  /// first byte of a request after the first has come.
  std::chrono::milliseconds headerTimeout{10'000};
  /// How long a connection kept alive may wait for the next request's first byte.
  std::chrono::milliseconds idleTimeout{5'000};
  /// How long one write of a response may wait for a client that does not read.
  std::chrono::milliseconds writeTimeout{30'000};
  /// Once a response is `rateGrace` old, it must have gone at `minSendRate` bytes a second on
  /// average since it began; a reader slower than that is cut.
  std::chrono::milliseconds rateGrace{10'000};
  std::uint64_t minSendRate = 32 * 1024;
  /// How long running responses may go on after SIGINT or SIGTERM.
  std::chrono::milliseconds drainTimeout{5'000};
  /// How long a refused client (400, 413, 503...) is read from after its answer, and how many
  /// of its bytes at most, so that the answer reaches it before the connection closes.
  std::chrono::milliseconds lingerTimeout{2'000};
  std::uint64_t lingerBytes = 8 * 1024 * 1024;
  /// Connections at once; one more is answered 503 and closed. Fewer when the process may not
  /// have the descriptors for them.
  std::size_t maxConnections = 512;
  /// The most bytes of a request's line and header fields.
  std::size_t headerLimit = 16 * 1024;
  /// Faults that a test plants; none in the program.
  const ServerFaults* faults = nullptr;
};

/// The HTTP server: the API and the page.
class HttpServer {
 public:
  /// `log` takes each line of the log, the access log's and the notices, from any thread that
  /// serves; it must not wait for whoever reads them.
  HttpServer(const ServerSettings& settings, std::function<void(std::string_view)> log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Listens, and returns the address it listens on, its port the system's choice when asked
  /// for port 0. A host is an IP address, never looked up by name but for `localhost`. Throws
  /// FatalError when it cannot listen.
  ListenAddress listen();

  /// Serves until SIGINT, SIGTERM or stop(); then stops taking connections, lets the responses
  /// under way finish within drainTimeout and returns, at once after a second signal. Every
  /// request is logged, those cut short too.
  void run();

  /// Stops the server as a first SIGTERM does; from any thread.
  void stop();

  /// The connections it takes at once: maxConnections, or fewer to keep within the
  /// descriptors the process may have.
  std::size_t connectionLimit() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

/// Serves until SIGINT or SIGTERM, as HttpServer does; `started` is called once it listens.
void serve(const ServerSettings& settings, const std::function<void(const ListenAddress&)>& started,
           const std::function<void(std::string_view)>& log);

}  // namespace vorlix
