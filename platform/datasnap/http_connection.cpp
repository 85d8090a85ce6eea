#include "platform/datasnap/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {
constexpr std::size_t kFirstReadBytes = 4096;
// How long a closing connection keeps reading what the caller still sends.
constexpr std::chrono::seconds kLingerTime{2};

// A request read whole, with what its header earned and the share of the
// body budget it holds until it is answered.
struct PendingRequest {
  HttpRequest request;
  Admission admission;
  std::optional<BodyBudget::Lease> bodyLease;
};

bool expectsContinue(const HttpRequestHeader& header) {
  const auto expect = header.find(http::field::expect);
  return expect != header.end() && equalsIgnoringAsciiCase(expect->value(), "100-continue");
}

}  // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const RestService& service, asio::thread_pool& calls,
                               const TransportLimits& limits, BodyBudget& bodies, ConnectionSet& set)
    : stream_(std::move(socket)),
      continue_(http::status::continue_, 11),
      service_(service),
      calls_(calls),
      limits_(limits),
      bodies_(bodies),
      set_(set) {}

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

// Closing at once while the caller is still sending (a body the server
// refused to read) would reset the connection and could destroy the answer
// before the caller reads it; so stop sending, drop what arrives for a short
// bounded time, then close.
void HttpConnection::lingerClose() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerTime);
  drain();
}

void HttpConnection::drain() {
  if (closing_) return shutdown();
  buffer_.consume(buffer_.size());
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return self->shutdown();
                            self->drain();
                          });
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
  admission_.reset();
  bodyLease_.reset();
  head_ = false;
  stream_.expires_after(limits_.readTimeout);
  http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec,
                                                                                  std::size_t headerBytes) {
    self->onHeader(ec, headerBytes);
  });
}

bool HttpConnection::failedRead(beast::error_code ec) {
  if (!ec) return false;
  if (ec == http::error::header_limit) {
    refuse(http::status::request_header_fields_too_large, "Request header too large");
  } else if (ec == http::error::body_limit) {
    refuse(http::status::payload_too_large, "Request body too large");
  } else if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
             ec == asio::error::operation_aborted || closing_) {
    shutdown();
  } else if (ec.category() == http::make_error_code(http::error::bad_target).category()) {  // a parse error
    refuse(http::status::bad_request, "Malformed HTTP request");
  } else {
    shutdown();
  }
  return true;
}

// The header decides whether the body is read at all: a refused request is
// answered at once and, when it still has a body on the way, the connection
// closes instead of reading it.
void HttpConnection::onHeader(beast::error_code ec, std::size_t headerBytes) {
  if (failedRead(ec)) return;
  // The parser's own limit lets a header pass by up to one read's worth;
  // the configured number of bytes is the limit.
  if (headerBytes > limits_.maxHeaderBytes) {
    return refuse(http::status::request_header_fields_too_large, "Request header too large");
  }
  const auto& header = parser_->get();
  head_ = header.method() == http::verb::head;
  if (header.version() >= 11 && header.find(http::field::host) == header.end()) {
    return refuse(http::status::bad_request, "Missing Host header");
  }
  admission_.emplace(service_.admit(header, limits_.maxBodyBytes));
  const bool bodyFollows = !parser_->is_done();
  if (admission_->refusal) {
    auto refusal = std::move(*admission_->refusal);
    if (bodyFollows) refusal.keep_alive(false);
    return answer(std::move(refusal));
  }
  if (!bodyFollows) return onRead({});

  // A body of unknown length (chunked) may grow to the limit: reserve that.
  const auto bodyBytes = parser_->content_length().value_or(admission_->bodyLimit);
  if (bodyBytes > admission_->bodyLimit) {
    return refuse(http::status::payload_too_large, "Request body too large");
  }
  bodyLease_ = bodies_.tryTake(bodyBytes);
  if (!bodyLease_) return refuse(http::status::service_unavailable, "Server busy: try again later");
  parser_->body_limit(admission_->bodyLimit);
  if (!expectsContinue(header)) return readBody();
  http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code written, std::size_t) {
    if (written) return self->shutdown();
    self->readBody();
  });
}

void HttpConnection::readBody() {
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void HttpConnection::onRead(beast::error_code ec) {
  if (failedRead(ec)) return;
  stream_.expires_never();
  PendingRequest pending{parser_->release(), std::move(*admission_), std::move(bodyLease_)};
  parser_.reset();
  admission_.reset();
  bodyLease_.reset();
  if (auto reply = service_.handleWithoutBlocking(pending.request, pending.admission)) {
    // A closed session's object goes before its caller hears so.
    pending.admission.session.reset();
    return answer(std::move(*reply));
  }
  auto queued = std::make_shared<PendingRequest>(std::move(pending));
  asio::post(calls_, [self = shared_from_this(), pending = std::move(queued)]() mutable {
    if (self->closing_) return;
    auto reply = self->service_.handle(pending->request, pending->admission);
    pending.reset();  // give the body back before the answer goes out
    asio::post(self->stream_.get_executor(),
               [self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
  });
}

// An answer to HEAD keeps its Content-Length but sends no body.
void HttpConnection::answer(HttpReply reply) {
  if (closing_) return shutdown();
  if (auto* text = std::get_if<HttpResponse>(&reply); text != nullptr && head_) {
    const auto length = text->body().size();
    if (!text->has_content_length() || length > 0) {
      text->body().clear();
      text->content_length(length);
    }
  }
  response_ = std::make_shared<HttpReply>(std::move(reply));
  stream_.expires_after(limits_.readTimeout);
  std::visit(
      [this](auto& response) {
        http::async_write(stream_, response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
          const bool keepAlive = std::visit([](const auto& r) { return r.keep_alive(); }, *self->response_);
          self->response_.reset();
          if (ec) return self->shutdown();
          if (!keepAlive) return self->lingerClose();
          self->awaitRequest();
        });
      },
      *response_);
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
