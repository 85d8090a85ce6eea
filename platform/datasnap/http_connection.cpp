#include "platform/datasnap/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {
constexpr std::size_t kFirstReadBytes = 4096;
}

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const RestService& service, asio::thread_pool& calls,
                               const TransportLimits& limits, ConnectionSet& set)
    : stream_(std::move(socket)), service_(service), calls_(calls), limits_(limits), set_(set) {}

HttpConnection::~HttpConnection() { set_.remove(this); }

void HttpConnection::start() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
}

void HttpConnection::close() {
  closing_ = true;
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->shutdown(); });
}

void HttpConnection::shutdown() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

// Between requests the idle time-out applies; once the first byte of a
// request is in, the whole request must arrive within the read time-out, so
// a client that trickles its headers cannot hold the connection.
void HttpConnection::awaitRequest() {
  if (closing_) return shutdown();
  if (buffer_.size() > 0) return readRequest();
  stream_.expires_after(limits_.idleTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = shared_from_this()](beast::error_code ec, std::size_t received) {
                            if (ec) return self->shutdown();
                            self->buffer_.commit(received);
                            self->readRequest();
                          });
}

void HttpConnection::readRequest() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
  parser_->body_limit(limits_.maxBodyBytes);
  stream_.expires_after(limits_.readTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void HttpConnection::onRead(beast::error_code ec) {
  if (ec == http::error::header_limit) {
    return refuse(http::status::request_header_fields_too_large, "Request header too large");
  }
  if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, "Request body too large");
  if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
      ec == asio::error::operation_aborted || closing_) {
    return shutdown();
  }
  if (ec) {
    if (ec.category() == http::make_error_code(http::error::bad_target).category()) {  // a parse error
      return refuse(http::status::bad_request, "Malformed HTTP request");
    }
    return shutdown();
  }
  stream_.expires_never();
  auto request = std::make_shared<HttpRequest>(parser_->release());
  parser_.reset();
  if (auto response = service_.handleWithoutBlocking(*request)) return answer(std::move(*response));
  asio::post(calls_, [self = shared_from_this(), request] {
    if (self->closing_) return;
    auto response = self->service_.handle(*request);
    asio::post(self->stream_.get_executor(),
               [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
  });
}

void HttpConnection::answer(HttpResponse response) {
  if (closing_) return shutdown();
  response_ = std::make_shared<HttpResponse>(std::move(response));
  stream_.expires_after(limits_.readTimeout);
  http::async_write(stream_, *response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    const bool keepAlive = self->response_->keep_alive();
    self->response_.reset();
    if (ec || !keepAlive) return self->shutdown();
    self->awaitRequest();
  });
}

// A request the server will not read gets a clear status and the
// connection closes: what follows on the socket cannot be trusted.
void HttpConnection::refuse(http::status status, std::string_view message) {
  HttpResponse response{status, 11};
  response.set(http::field::content_type, "application/json");
  response.keep_alive(false);
  response.body() = nlohmann::json{{"error", message}}.dump();
  response.prepare_payload();
  answer(std::move(response));
}

}  // namespace korvo::platform::datasnap
