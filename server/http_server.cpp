#include "server/http_server.h"

// Asio's headers use std::exchange without including <utility> in Boost 1.74.
#include <utility>
// clang-format off
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on

#include <signal.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/quoting.h"
#include "batch/batch_stream.h"
#include "batch/worker_pool.h"
#include "generator/random_source.h"
#include "server/access_log.h"
#include "server/page.h"

namespace vorlix {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using net::awaitable;
using net::use_awaitable;
using Clock = std::chrono::steady_clock;

constexpr std::string_view apiPath = "/api/identities";
// The runs of a body streamed by the pool. A reader that stalls holds one in the server, so
// their size is what 500 stalled readers cost: 32 KiB runs (some 27 KB of CSV each) keep that
// near 15 MiB where the command line's 128 KiB would take 50.
constexpr std::size_t streamedRunBytes = 32 * 1024;
// Units of the pool's budget for each worker: runs made ahead of their readers beyond one a
// stream, across all the streams. Two a worker keep one download's workers all busy.
constexpr std::size_t budgetPerWorker = 4;
// So many connections at once make a crowd, whose memory is given back once it has gone.
constexpr std::size_t crowd = 64;
// How long accepting waits when the process has no descriptor left for a connection.
constexpr std::chrono::milliseconds acceptPause{100};
// The kernel's buffer for what a connection has yet to send. Without a bound it grows to 4 MiB
// for a reader that stalls (tcp_wmem), which hides the reader's pace from the minimum rate and
// costs the system that much for each.
constexpr int sendBufferBytes = 256 * 1024;

/// What the server answers a request with before its body, and the body when it has one in
/// full.
struct Answer {
  http::response<http::string_body> response;
  /// A batch to stream as the body instead, piece by piece.
  std::optional<StreamPlan> batch;
};

/// A request as the log tells it.
struct Exchange {
  std::string requestLine = "-";
  unsigned status = 0;
  std::uint64_t sent = 0;  // bytes of the body that the system took
  bool cut = false;        // the response did not go whole
};

/// A connection as the server knows it while it lives, so that a stop can close the idle ones.
struct Connection {
  explicit Connection(net::any_io_executor home) : executor(std::move(home)) {}
  net::any_io_executor executor;  // of the context it lives on, run by one thread
  // Read and written on its context's thread only:
  beast::tcp_stream* stream = nullptr;
  bool idle = true;  // waiting for a request, with no answer under way
};

/// Why a request is refused before it is answered.
struct RefusedRequest {
  http::status status;
  std::string message;
};

// The fields every answer carries: made-up data, which any page may fetch.
void allowEveryOrigin(http::response<http::string_body>& response) {
  response.set(http::field::access_control_allow_origin, "*");
  response.set(http::field::access_control_expose_headers, "Vorlix-Seed");
}

http::response<http::string_body> errorResponse(http::status status, unsigned version,
                                                std::string_view message) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::content_type, "application/json");
  response.body() = errorBody(message);
  return response;
}

// Beast's string_view as the standard's.
std::string_view viewOf(beast::string_view text) { return {text.data(), text.size()}; }

bool sameLetters(std::string_view a, std::string_view b) {
  return beast::iequals(beast::string_view(a.data(), a.size()),
                        beast::string_view(b.data(), b.size()));
}

std::string requestLineOf(const http::request<http::empty_body>& request) {
  return std::string(request.method_string()) + " " + std::string(request.target()) + " HTTP/" +
         std::to_string(request.version() / 10) + "." + std::to_string(request.version() % 10);
}

// The path of a request's target, which is in origin form ("/api/identities?count=1") or, as a
// proxy sends it, in absolute form ("http://host:8080/api/identities?count=1"), with the query
// after it.
std::pair<std::string_view, std::string_view> pathAndQueryOf(std::string_view target) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (target.size() >= scheme.size() && sameLetters(target.substr(0, scheme.size()), scheme)) {
      const std::size_t pathAt = target.find_first_of("/?", scheme.size());
      target = pathAt == std::string_view::npos ? std::string_view() : target.substr(pathAt);
      break;
    }
  }
  const std::size_t mark = target.find('?');
  std::string_view path = target.substr(0, mark);
  if (path.empty()) path = "/";
  return {path, mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1)};
}

// Whether a failed read of a request's header ends the connection without an answer: the client
// left, sent nothing whole in time, or the server closed it.
bool endsQuietly(beast::error_code ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message ||
         ec == beast::error::timeout ||
         ec.category() != http::make_error_code(http::error::header_limit).category();
}

// The status of a request that could not be read, and what to tell the client. `firstLine` is
// what the buffer holds of the request line.
RefusedRequest unreadable(beast::error_code ec, bool lineRead, std::size_t headerLimit,
                          std::string_view firstLine) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    const std::string limit =
        "a request's line and header fields may take " + std::to_string(headerLimit) + " bytes";
    if (!lineRead) return {http::status::uri_too_long, "the request line is too long: " + limit};
    return {http::status::request_header_fields_too_large,
            "the header fields are too long: " + limit};
  }
  if (ec == http::error::body_limit) {
    return {http::status::payload_too_large, "a request to this server has no body"};
  }
  if (ec == http::error::bad_version) {
    // HTTP/D.D of a major version other than 1, where the parser takes 1.0 and 1.1 alone.
    const std::string_view line = firstLine.substr(0, firstLine.find("\r\n"));
    const std::string_view version = line.substr(line.rfind(' ') + 1);
    if (version.size() == 8 && version.starts_with("HTTP/") && version[6] == '.' &&
        std::isdigit(static_cast<unsigned char>(version[5])) &&
        std::isdigit(static_cast<unsigned char>(version[7])) && version[5] != '1') {
      return {http::status::http_version_not_supported,
              "this server speaks HTTP/1.1 and HTTP/1.0, not " + std::string(version)};
    }
  }
  return {http::status::bad_request, "malformed request: " + ec.message()};
}

// What is wrong with a request whose header was read, if anything: HTTP/1.1 needs one Host
// field (RFC 9112 section 3.2); a chunked body, which no request here has, is refused (one with
// a length is, by the parser's body limit, as its header ends), and so is any transfer coding
// but chunked alone, as the end of such a body cannot be told (section 6.1).
std::optional<RefusedRequest> problemOf(const http::request<http::empty_body>& request) {
  const std::size_t hosts = request.count(http::field::host);
  if (hosts > 1 || (hosts == 0 && request.version() >= 11)) {
    return RefusedRequest{http::status::bad_request,
                          "malformed request: an HTTP/1.1 request has one Host field"};
  }
  const std::size_t codings = request.count(http::field::transfer_encoding);
  if (codings > 0) {
    const std::string_view coding = viewOf(request[http::field::transfer_encoding]);
    std::string_view trimmed =
        coding.substr(std::min(coding.find_first_not_of(" \t"), coding.size()));
    trimmed = trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1);
    if (codings > 1 || !sameLetters(trimmed, "chunked")) {
      return RefusedRequest{http::status::bad_request,
                            "malformed request: a Transfer-Encoding other than chunked alone"};
    }
    return RefusedRequest{http::status::payload_too_large, "a request to this server has no body"};
  }
  return std::nullopt;
}

// The bytes of the body that a write of `transferred` bytes took, its header before them.
template <typename Response>
std::uint64_t bodyBytesOf(const Response& response, std::size_t transferred,
                          std::uint64_t bodySize) {
  std::ostringstream header;
  header << response.base();
  const std::size_t headerSize = header.str().size();
  return transferred > headerSize ? std::min<std::uint64_t>(transferred - headerSize, bodySize) : 0;
}

// The descriptors the process has open now.
std::size_t openDescriptors() {
  std::error_code ec;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", ec), end; !ec && entry != end;
       entry.increment(ec)) {
    ++count;
  }
  // The one that the listing itself holds is closed again.
  return ec || count == 0 ? 64 : count - 1;
}

// Enough descriptors for `wanted`, where the system allows it; returns the limit that holds.
std::size_t allowDescriptors(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<std::size_t>(limit.rlim_cur);
}

// An error of accept that is the connection's own, which the next connection does not share.
bool connectionsOwn(beast::error_code ec) {
  return ec == net::error::connection_aborted || ec == net::error::connection_reset ||
         ec == net::error::network_down || ec == net::error::network_unreachable ||
         ec == net::error::host_unreachable || ec == net::error::no_protocol_option ||
         ec == net::error::operation_not_supported ||
         ec == beast::error_code(EPROTO, beast::system_category()) ||
         ec == beast::error_code(EPERM, beast::system_category());
}

}  // namespace

class HttpServer::Impl {
 public:
  Impl(const ServerSettings& settings, std::function<void(std::string_view)> log)
      : settings_(settings),
        log_(std::move(log)),
        pool_(std::max(settings.threads, 1u), budgetPerWorker * std::max(settings.threads, 1u)),
        contexts_(makeContexts(settings.threads)),
        acceptor_(*contexts_.front()),
        signals_(*contexts_.front(), SIGINT, SIGTERM),
        drainTimer_(*contexts_.front()),
        acceptTimer_(*contexts_.front()) {}

  ListenAddress listen();
  void run();
  void stop() {
    net::post(*contexts_.front(), [this] { beginDrain(); });
  }
  std::size_t connectionLimit() const { return connectionLimit_; }

 private:
  awaitable<void> acceptConnections();
  awaitable<void> watchSignals();
  awaitable<void> session(tcp::socket socket, std::shared_ptr<Connection> connection);
  awaitable<void> refuseBusy(tcp::socket socket);
  awaitable<void> writeAnswer(beast::tcp_stream& stream, Answer& answer, bool head,
                              Exchange& exchange);
  awaitable<void> streamBatch(beast::tcp_stream& stream, Answer& answer, bool head,
                              Exchange& exchange, Clock::time_point began);
  awaitable<void> refuse(beast::tcp_stream& stream, const RefusedRequest& refusal,
                         Exchange& exchange);
  awaitable<void> linger(beast::tcp_stream& stream, beast::flat_buffer& buffer);
  awaitable<void> readMore(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                           beast::error_code& ec);
  awaitable<void> skipEmptyLine(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                beast::error_code& ec);

  Answer answer(const http::request<http::empty_body>& request) const;
  Answer answerOrFail(const http::request<http::empty_body>& request);
  void expireWrite(beast::tcp_stream& stream, Clock::time_point began, std::uint64_t sent,
                   std::size_t bytes) const;
  void logExchange(const std::string& host, const Exchange& exchange);
  void notice(const std::string& message) { log_("vorlix: " + message + "\n"); }
  void noteEscaped(std::exception_ptr error);
  void beginDrain();
  void cutAll();
  void connectionEnded(const std::shared_ptr<Connection>& connection);
  std::vector<std::shared_ptr<Connection>> openConnections() {
    const std::lock_guard lock(connectionsMutex_);
    return {connections_.begin(), connections_.end()};
  }

  /// Frees a session's connection and logs its request on every way out of it: a return, an
  /// exception, or its frame destroyed with the contexts when the server ends.
  struct SessionEnd {
    SessionEnd(Impl& owner, std::shared_ptr<Connection> its)
        : server(owner), connection(std::move(its)) {}
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    Impl& server;
    std::shared_ptr<Connection> connection;
    std::string host = "-";
    std::optional<Exchange> open;  // a request taken and not yet logged
    ~SessionEnd() {
      try {
        if (open) {
          open->cut = true;
          server.logExchange(host, *open);
        }
      } catch (const std::exception&) {
        // No memory for the line: the slot is freed all the same.
      }
      connection->stream = nullptr;
      server.connectionEnded(connection);
    }
  };

  // One context for each thread that serves, each run by its own thread alone: a connection
  // lives on one of them, so its reads, writes and timers complete on the thread that started
  // them, with no other thread woken to take them.
  static std::vector<std::unique_ptr<net::io_context>> makeContexts(unsigned threads) {
    std::vector<std::unique_ptr<net::io_context>> contexts;
    for (unsigned at = 0; at < std::max(threads, 1u); ++at) {
      contexts.push_back(std::make_unique<net::io_context>(1));
    }
    return contexts;
  }
  void stopAll() {
    for (const auto& context : contexts_) context->stop();
  }

  ServerSettings settings_;
  std::function<void(std::string_view)> log_;
  std::size_t connectionLimit_ = 1;
  std::size_t refusalLimit_ = 1;  // refusals read from at once; past them, closed at once
  std::string busyAnswer_;        // the 503 sent to a refused client that is not read from

  std::mutex connectionsMutex_;
  std::set<std::shared_ptr<Connection>> connections_;
  std::size_t mostAtOnce_ = 0;  // connections at once since memory was last given back
  std::atomic<std::size_t> refusals_ = 0;
  std::atomic<bool> draining_ = false;
  std::atomic<bool> finished_ = false;  // the contexts have stopped for good
  bool acceptPaused_ = false;           // told the log that accepting pauses

  // The workers of every streamed body, before the contexts so that it outlives the sessions
  // whose streams it makes.
  WorkerPool pool_;
  std::vector<std::unique_ptr<net::io_context>> contexts_;
  std::size_t nextContext_ = 0;  // the one the next connection lives on
  tcp::acceptor acceptor_;
  net::signal_set signals_;
  net::steady_timer drainTimer_;
  net::steady_timer acceptTimer_;
};

ListenAddress HttpServer::Impl::listen() {
  beast::error_code ec;
  const std::string where = quote(authorityOf(settings_.address));
  tcp::endpoint endpoint;
  // An address is taken as it is written; only localhost is a name, and it is looked up.
  const net::ip::address address = net::ip::make_address(settings_.address.host, ec);
  if (!ec) {
    endpoint = tcp::endpoint(address, settings_.address.port);
  } else if (settings_.address.host == "localhost") {
    tcp::resolver resolver(*contexts_.front());
    const auto results =
        resolver.resolve(settings_.address.host, std::to_string(settings_.address.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) {
      throw FatalError("cannot listen on " + where + ": " + (ec ? ec.message() : "no address"));
    }
    endpoint = results.begin()->endpoint();
  } else {
    throw FatalError("cannot listen on " + where + ": not an IP address");
  }
  ec = {};
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw FatalError("cannot listen on " + where + ": " + ec.message());

  // Connections within the descriptors the process may have: what it holds now, and a few for
  // each context (its epoll, its wake-up and its timer), are kept apart.
  const std::size_t kept = openDescriptors() + 4 * contexts_.size() + 8;
  const std::size_t limit = allowDescriptors(settings_.maxConnections + kept + 64);
  const std::size_t available = limit > kept ? limit - kept : 0;
  refusalLimit_ = std::clamp<std::size_t>(available / 8, 1, 64);
  connectionLimit_ =
      std::clamp<std::size_t>(available > refusalLimit_ ? available - refusalLimit_ : 1, 1,
                              std::max<std::size_t>(settings_.maxConnections, 1));
  auto busy =
      errorResponse(http::status::service_unavailable, 11, "too many connections; try again");
  busy.set(http::field::retry_after, "1");
  busy.keep_alive(false);
  allowEveryOrigin(busy);
  busy.prepare_payload();
  std::ostringstream serialized;
  serialized << busy;
  busyAnswer_ = serialized.str();

  const tcp::endpoint bound = acceptor_.local_endpoint();
  return ListenAddress{bound.address().to_string(), bound.port()};
}

void HttpServer::Impl::run() {
  const auto escaped = [this](std::exception_ptr error) {
    if (error) noteEscaped(error);
  };
  net::co_spawn(acceptor_.get_executor(), acceptConnections(), escaped);
  net::co_spawn(*contexts_.front(), watchSignals(), escaped);
  // Each context runs until it is stopped, idle or not.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;
  for (const auto& context : contexts_) busy.push_back(net::make_work_guard(*context));
  std::vector<std::thread> threads;
  try {
    for (std::size_t at = 1; at < contexts_.size(); ++at) {
      threads.emplace_back([context = contexts_[at].get()] { context->run(); });
    }
  } catch (...) {
    stopAll();
    for (std::thread& thread : threads) thread.join();
    finished_ = true;
    pool_.stop();
    throw;
  }
  contexts_.front()->run();
  for (std::thread& thread : threads) thread.join();
  // What is left of the sessions goes with the contexts; no worker may tell them anything
  // from now on.
  finished_ = true;
  pool_.stop();
}

awaitable<void> HttpServer::Impl::acceptConnections() {
  for (;;) {
    beast::error_code ec;
    net::io_context& home = *contexts_[nextContext_++ % contexts_.size()];
    tcp::socket socket =
        co_await acceptor_.async_accept(home, net::redirect_error(use_awaitable, ec));
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) co_return;
    if (ec && connectionsOwn(ec)) continue;
    if (ec) {
      // No descriptor left (EMFILE, ENFILE), or no memory: the connections wait in the queue
      // while accepting pauses, rather than failing again at once for ever.
      if (!acceptPaused_) {
        notice("cannot take a connection: " + ec.message() + "; taking none for " +
               std::to_string(acceptPause.count()) + " ms at a time until it can");
        acceptPaused_ = true;
      }
      acceptTimer_.expires_after(acceptPause);
      co_await acceptTimer_.async_wait(net::redirect_error(use_awaitable, ec));
      continue;
    }
    acceptPaused_ = false;
    socket.set_option(net::socket_base::send_buffer_size(sendBufferBytes), ec);
    // Counted here, as it is taken, so that a burst of connections cannot pass the limit before
    // their sessions start.
    auto connection = std::make_shared<Connection>(socket.get_executor());
    bool room = false;
    {
      const std::lock_guard lock(connectionsMutex_);
      room = connections_.size() < connectionLimit_;
      if (room) connections_.insert(connection);
      mostAtOnce_ = std::max(mostAtOnce_, connections_.size());
    }
    if (room) {
      net::co_spawn(connection->executor, session(std::move(socket), connection),
                    [this](std::exception_ptr error) {
                      if (error) noteEscaped(error);
                    });
      continue;
    }
    if (refusals_.fetch_add(1) < refusalLimit_) {
      const auto executor = socket.get_executor();
      net::co_spawn(executor, refuseBusy(std::move(socket)), [this](std::exception_ptr error) {
        if (error) noteEscaped(error);
      });
      continue;
    }
    --refusals_;
    // More refusals at once than there are descriptors kept for: told what the socket takes
    // now, and closed.
    socket.non_blocking(true, ec);
    socket.write_some(net::buffer(busyAnswer_), ec);
    Exchange exchange;
    exchange.status = 503;
    exchange.cut = !!ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    logExchange(ec ? std::string("-") : peer.address().to_string(), exchange);
    socket.close(ec);
  }
}

awaitable<void> HttpServer::Impl::watchSignals() {
  beast::error_code ec;
  co_await signals_.async_wait(net::redirect_error(use_awaitable, ec));
  if (ec) co_return;
  beginDrain();
  // A second signal does not wait for the drain.
  co_await signals_.async_wait(net::redirect_error(use_awaitable, ec));
  if (ec) co_return;
  stopAll();
}

void HttpServer::Impl::beginDrain() {
  if (draining_.exchange(true)) return;
  beast::error_code ignored;
  acceptor_.close(ignored);
  acceptTimer_.cancel();
  const std::vector<std::shared_ptr<Connection>> open = openConnections();
  // A connection waiting for its next request has nothing under way: it closes now, on its own
  // context. One in the middle of a response closes once the response is written.
  for (const std::shared_ptr<Connection>& connection : open) {
    net::post(connection->executor, [connection] {
      beast::error_code ec;
      if (connection->stream != nullptr && connection->idle) {
        connection->stream->socket().close(ec);
      }
    });
  }
  if (open.empty()) {
    stopAll();
    return;
  }
  drainTimer_.expires_after(settings_.drainTimeout);
  drainTimer_.async_wait([this](beast::error_code ec) {
    if (!ec) cutAll();
  });
}

void HttpServer::Impl::cutAll() {
  // The responses still under way are cut: each session ends, logs its request as cut and
  // frees its connection; the last one stops the server. Those that cannot end at once (a
  // piece still being made) end with the contexts shortly after.
  for (const std::shared_ptr<Connection>& connection : openConnections()) {
    net::post(connection->executor, [connection] {
      beast::error_code ec;
      if (connection->stream != nullptr) connection->stream->socket().close(ec);
    });
  }
  drainTimer_.expires_after(std::chrono::milliseconds(500));
  drainTimer_.async_wait([this](beast::error_code ec) {
    if (!ec) stopAll();
  });
}

void HttpServer::Impl::connectionEnded(const std::shared_ptr<Connection>& connection) {
  bool last = false;
  bool crowdGone = false;
  {
    const std::lock_guard lock(connectionsMutex_);
    connections_.erase(connection);
    last = connections_.empty();
    crowdGone = last && mostAtOnce_ >= crowd;
    if (crowdGone) mostAtOnce_ = 0;
  }
  if (finished_) return;
  if (last && draining_) net::post(*contexts_.front(), [this] { stopAll(); });
#if defined(__GLIBC__)
  // The allocator keeps what a crowd of connections freed for the next crowd, in the middle of
  // its heaps where it cannot shrink them: after 500 readers that stalled and left, the server
  // kept 30 MiB, and 9 once this gave the rest back.
  if (crowdGone) ::malloc_trim(0);
#endif
}

void HttpServer::Impl::logExchange(const std::string& host, const Exchange& exchange) {
  if (!settings_.logRequests) return;
  log_(accessLogLine(host, std::time(nullptr), exchange.requestLine, exchange.status, exchange.sent,
                     exchange.cut));
}

void HttpServer::Impl::noteEscaped(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& escaped) {
    notice(std::string("a connection ended on an unexpected error: ") + escaped.what());
  } catch (...) {
    notice("a connection ended on an unexpected error");
  }
}

Answer HttpServer::Impl::answer(const http::request<http::empty_body>& request) const {
  const auto [path, query] = pathAndQueryOf(viewOf(request.target()));
  const http::verb method = request.method();
  const bool readOnly = method == http::verb::get || method == http::verb::head;
  const unsigned version = request.version();

  if (path == "/") {
    if (!readOnly) {
      Answer answer{errorResponse(http::status::method_not_allowed, version,
                                  "the page takes GET and HEAD only"),
                    std::nullopt};
      answer.response.set(http::field::allow, "GET, HEAD");
      return answer;
    }
    Answer answer{http::response<http::string_body>{http::status::ok, version}, std::nullopt};
    answer.response.set(http::field::content_type, "text/html; charset=utf-8");
    answer.response.body() = std::string(pageHtml());
    return answer;
  }
  if (path != apiPath) {
    return {
        errorResponse(http::status::not_found, version,
                      "no such path " + quote(path) + "; the API is at " + std::string(apiPath)),
        std::nullopt};
  }
  if (method == http::verb::options) {
    // A page's preflight for a request with headers of its own.
    Answer answer{http::response<http::string_body>{http::status::no_content, version},
                  std::nullopt};
    answer.response.set(http::field::access_control_allow_methods, "GET, HEAD, OPTIONS");
    answer.response.set(http::field::access_control_allow_headers, "*");
    answer.response.set(http::field::access_control_max_age, "86400");
    return answer;
  }
  if (!readOnly) {
    Answer answer{errorResponse(http::status::method_not_allowed, version,
                                "the API takes GET, HEAD and OPTIONS only"),
                  std::nullopt};
    answer.response.set(http::field::allow, "GET, HEAD, OPTIONS");
    return answer;
  }
  const Reading<IdentitiesRequest> read = readIdentitiesQuery(query, settings_.maxCount);
  if (const auto* refusal = std::get_if<Refusal>(&read)) {
    return {errorResponse(http::status::bad_request, version, refusal->message), std::nullopt};
  }
  const IdentitiesRequest& identities = std::get<IdentitiesRequest>(read);
  const std::uint64_t seed =
      identities.batch.seed ? *identities.batch.seed : RandomSource::entropySeed();
  Answer answer{http::response<http::string_body>{http::status::ok, version},
                planOf(identities.batch, seed)};
  http::response<http::string_body>& response = answer.response;
  response.set(http::field::content_type, contentTypeOf(identities.batch.layout));
  response.set("Vorlix-Seed", std::to_string(seed));
  // The same seed gives the same bytes; a seed drawn for this request is this request's alone.
  if (!identities.batch.seed) response.set(http::field::cache_control, "no-store");
  if (identities.download) {
    response.set(http::field::content_disposition,
                 "attachment; filename=\"" + downloadNameOf(identities.batch.layout.format) + "\"");
  }
  return answer;
}

Answer HttpServer::Impl::answerOrFail(const http::request<http::empty_body>& request) {
  try {
    if (settings_.faults != nullptr && settings_.faults->answering) settings_.faults->answering();
    return answer(request);
  } catch (const std::exception& error) {
    notice(std::string("cannot answer a request: ") + error.what());
    Answer failed{errorResponse(http::status::internal_server_error, request.version(),
                                "the server could not make its answer"),
                  std::nullopt};
    failed.response.keep_alive(false);
    return failed;
  }
}

void HttpServer::Impl::expireWrite(beast::tcp_stream& stream, Clock::time_point began,
                                   std::uint64_t sent, std::size_t bytes) const {
  // Each write waits at most writeTimeout for a client that does not read; and once the
  // response is rateGrace old, it must have gone at minSendRate, so that a client that reads a
  // little now and then cannot hold its response for ever.
  const auto byWrite = Clock::now() + settings_.writeTimeout;
  const auto byRate = began + settings_.rateGrace +
                      std::chrono::milliseconds((sent + bytes) * 1000 /
                                                std::max<std::uint64_t>(settings_.minSendRate, 1));
  stream.expires_at(std::min(byWrite, byRate));
}

awaitable<void> HttpServer::Impl::writeAnswer(beast::tcp_stream& stream, Answer& answer, bool head,
                                              Exchange& exchange) {
  http::response<http::string_body>& response = answer.response;
  allowEveryOrigin(response);
  exchange.status = response.result_int();
  const Clock::time_point began = Clock::now();
  // A body of one run of the command line's many jobs is made here, whole, and goes with its
  // length.
  if (answer.batch && BatchStream::runsOf(*answer.batch, BatchStream::runBytes) <= 1) {
    BatchStream whole(*answer.batch, 1);
    for (std::string_view piece = whole.next(); !piece.empty(); piece = whole.next()) {
      response.body() += piece;
    }
    answer.batch.reset();
  }
  if (answer.batch) {
    co_await streamBatch(stream, answer, head, exchange, began);
    co_return;
  }
  // 204 and 304 have neither a body nor a length (RFC 9110 section 8.6).
  const bool bodiless = response.result() == http::status::no_content ||
                        response.result() == http::status::not_modified;
  if (!bodiless) response.prepare_payload();
  const std::uint64_t size = head ? 0 : response.body().size();
  beast::error_code ec;
  http::response_serializer<http::string_body> serializer{response};
  expireWrite(stream, began, 0, static_cast<std::size_t>(size));
  std::size_t transferred = 0;
  if (head || bodiless) {
    transferred = co_await http::async_write_header(stream, serializer,
                                                    net::redirect_error(use_awaitable, ec));
  } else {
    transferred =
        co_await http::async_write(stream, serializer, net::redirect_error(use_awaitable, ec));
  }
  exchange.cut = !!ec;
  exchange.sent = !ec ? size : bodyBytesOf(response, transferred, size);
}

// A batch of many runs as the body, in chunks for HTTP/1.1 and for HTTP/1.0 as it is, ended by
// closing the connection; one piece at a time, each made by the pool while the one before goes
// out, so that a client that reads slowly holds no more than a run or two and a client that
// leaves ends only its own response. No serving thread waits for a piece: the session waits for
// word from the worker that makes it.
awaitable<void> HttpServer::Impl::streamBatch(beast::tcp_stream& stream, Answer& answer, bool head,
                                              Exchange& exchange, Clock::time_point began) {
  // An HTTP/1.0 client reads no chunks: its body ends with the connection.
  const bool chunked = answer.response.version() >= 11;
  if (!chunked) answer.response.keep_alive(false);
  http::response<http::buffer_body> response{answer.response.base()};
  response.chunked(chunked);
  http::response_serializer<http::buffer_body> serializer{response};
  beast::error_code ec;
  // The HEAD of a streamed body: its header alone.
  if (head) {
    expireWrite(stream, began, 0, 0);
    co_await http::async_write_header(stream, serializer, net::redirect_error(use_awaitable, ec));
    exchange.cut = !!ec;
    co_return;
  }
  BatchStream batch(*answer.batch, pool_, streamedRunBytes);
  const net::any_io_executor executor = stream.get_executor();
  const auto wake = std::make_shared<net::steady_timer>(executor);
  for (;;) {
    if (settings_.faults != nullptr && settings_.faults->streaming) settings_.faults->streaming();
    while (!batch.ready()) {
      wake->expires_at(Clock::time_point::max());
      // The worker tells this connection's own context, which wakes the session: the timer is
      // only ever touched on that context's thread.
      batch.whenReady([executor, timer = wake]() mutable {
        net::post(executor, [woken = std::move(timer)] { woken->cancel(); });
      });
      co_await wake->async_wait(net::redirect_error(use_awaitable, ec));
    }
    const std::string_view piece = batch.next();
    http::buffer_body::value_type& body = response.body();
    body.data = piece.empty() ? nullptr : const_cast<char*>(piece.data());
    body.size = piece.size();
    body.more = !piece.empty();
    expireWrite(stream, began, exchange.sent, piece.size());
    co_await http::async_write(stream, serializer, net::redirect_error(use_awaitable, ec));
    if (ec == http::error::need_buffer) ec = {};
    if (ec) {
      exchange.cut = true;
      co_return;
    }
    if (piece.empty()) co_return;
    exchange.sent += piece.size();
  }
}

awaitable<void> HttpServer::Impl::readMore(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                           beast::error_code& ec) {
  const std::size_t room = std::min<std::size_t>(4096, buffer.max_size() - buffer.size());
  const std::size_t got =
      co_await stream.async_read_some(buffer.prepare(room), net::redirect_error(use_awaitable, ec));
  buffer.commit(got);
}

// One empty line before a request line is skipped (RFC 9112 section 2.2).
awaitable<void> HttpServer::Impl::skipEmptyLine(beast::tcp_stream& stream,
                                                beast::flat_buffer& buffer, beast::error_code& ec) {
  for (;;) {
    const auto* bytes = static_cast<const char*>(buffer.data().data());
    const std::size_t size = buffer.size();
    if (size >= 1 && bytes[0] == '\n') {
      buffer.consume(1);
      co_return;
    }
    if (size >= 2 && bytes[0] == '\r' && bytes[1] == '\n') {
      buffer.consume(2);
      co_return;
    }
    if (size >= 2 || (size == 1 && bytes[0] != '\r')) co_return;
    co_await readMore(stream, buffer, ec);
    if (ec) co_return;
  }
}

// A refused client is read from after its answer, within bounds of time and bytes, until it
// closes: a connection closed with unread bytes is reset, and a reset may throw away the answer
// before the client reads it.
awaitable<void> HttpServer::Impl::linger(beast::tcp_stream& stream, beast::flat_buffer& buffer) {
  beast::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream.expires_after(settings_.lingerTimeout);
  std::uint64_t read = 0;
  buffer.consume(buffer.size());
  while (!ec && read < settings_.lingerBytes) {
    const std::size_t got = co_await stream.async_read_some(
        buffer.prepare(std::min<std::size_t>(buffer.max_size(), 16 * 1024)),
        net::redirect_error(use_awaitable, ec));
    read += got;
  }
}

awaitable<void> HttpServer::Impl::refuse(beast::tcp_stream& stream, const RefusedRequest& refusal,
                                         Exchange& exchange) {
  Answer answer{errorResponse(refusal.status, 11, refusal.message), std::nullopt};
  answer.response.keep_alive(false);
  co_await writeAnswer(stream, answer, false, exchange);
}

awaitable<void> HttpServer::Impl::refuseBusy(tcp::socket socket) {
  struct Done {
    std::atomic<std::size_t>& refusals;
    ~Done() { --refusals; }
  } done{refusals_};
  beast::tcp_stream stream(std::move(socket));
  beast::error_code ec;
  const tcp::endpoint peer = stream.socket().remote_endpoint(ec);
  const std::string host = ec ? std::string("-") : peer.address().to_string();
  Exchange exchange;
  // Told at once; its request, read for the log within the linger's time, is not served.
  Answer answer{
      errorResponse(http::status::service_unavailable, 11, "too many connections; try again"),
      std::nullopt};
  answer.response.set(http::field::retry_after, "1");
  answer.response.keep_alive(false);
  co_await writeAnswer(stream, answer, false, exchange);
  beast::flat_buffer buffer(settings_.headerLimit + 1024);
  if (!exchange.cut) {
    stream.expires_after(settings_.lingerTimeout);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(settings_.headerLimit));
    co_await http::async_read_header(stream, buffer, parser,
                                     net::redirect_error(use_awaitable, ec));
    if (!parser.get().target().empty()) exchange.requestLine = requestLineOf(parser.get());
  }
  logExchange(host, exchange);
  if (!exchange.cut) co_await linger(stream, buffer);
}

awaitable<void> HttpServer::Impl::session(tcp::socket socket,
                                          std::shared_ptr<Connection> connection) {
  SessionEnd end{*this, connection};
  beast::tcp_stream stream(std::move(socket));
  connection->stream = &stream;
  beast::error_code ec;
  const tcp::endpoint peer = stream.socket().remote_endpoint(ec);
  if (!ec) end.host = peer.address().to_string();

  beast::flat_buffer buffer(settings_.headerLimit + 1024);
  // The first request's header is due within the header timeout from the connection.
  stream.expires_after(settings_.headerTimeout);
  bool first = true;
  while (!draining_) {
    connection->idle = true;
    ec = {};
    if (!first && buffer.size() == 0) {
      // Kept alive: the next request's first byte is due within the idle time, and its
      // header within the header timeout from then.
      stream.expires_after(settings_.idleTimeout);
      co_await readMore(stream, buffer, ec);
      if (ec) break;
      stream.expires_after(settings_.headerTimeout);
    }
    co_await skipEmptyLine(stream, buffer, ec);
    if (ec) break;
    http::request_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(settings_.headerLimit));
    // No request here has a body: one whose length says it has is refused as its header ends.
    parser.body_limit(0);
    co_await http::async_read_header(stream, buffer, parser,
                                     net::redirect_error(use_awaitable, ec));
    connection->idle = false;
    if (ec && endsQuietly(ec)) break;
    Exchange& exchange = end.open.emplace();
    const http::request<http::empty_body>& request = parser.get();
    if (!request.target().empty()) exchange.requestLine = requestLineOf(request);
    // A request that cannot be read, or that has a body, is answered once and the connection
    // then closed, as what follows it cannot be told apart from it.
    std::optional<RefusedRequest> refusal;
    if (ec) {
      refusal = unreadable(ec, !request.target().empty(), settings_.headerLimit,
                           {static_cast<const char*>(buffer.data().data()), buffer.size()});
    } else {
      refusal = problemOf(request);
    }
    if (refusal) {
      co_await refuse(stream, *refusal, exchange);
      logExchange(end.host, exchange);
      const bool cut = exchange.cut;
      end.open.reset();
      if (!cut) co_await linger(stream, buffer);
      break;
    }
    Answer answer = answerOrFail(request);
    const bool failed = answer.response.result() == http::status::internal_server_error;
    answer.response.keep_alive(request.keep_alive() && !draining_ && !failed);
    co_await writeAnswer(stream, answer, request.method() == http::verb::head, exchange);
    logExchange(end.host, exchange);
    const bool again = !exchange.cut && answer.response.keep_alive();
    end.open.reset();
    if (!again) break;
    first = false;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

HttpServer::HttpServer(const ServerSettings& settings, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>(settings, std::move(log))) {}

HttpServer::~HttpServer() = default;

ListenAddress HttpServer::listen() { return impl_->listen(); }

void HttpServer::run() { impl_->run(); }

void HttpServer::stop() { impl_->stop(); }

std::size_t HttpServer::connectionLimit() const { return impl_->connectionLimit(); }

void serve(const ServerSettings& settings, const std::function<void(const ListenAddress&)>& started,
           const std::function<void(std::string_view)>& log) {
  // A client that leaves mid-response ends only its own: a write to it fails and is not a
  // signal that ends the program.
  ::signal(SIGPIPE, SIG_IGN);
  HttpServer server(settings, log);
  started(server.listen());
  server.run();
}

}  // namespace vorlix
