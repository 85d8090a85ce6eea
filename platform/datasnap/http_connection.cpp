#include "platform/datasnap/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/datasnap/request_target.h"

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
  RoutedRequest routed;
};

// What a header's framing earns when the server cannot read its body right.
struct FramingRefusal {
  http::status status;
  std::string_view message;
};

// The values of every `name` field of a raw header (request line first,
// lines ending in CRLF), blanks around them removed.
std::vector<std::string_view> rawFieldValues(std::string_view header, std::string_view name) {
  std::vector<std::string_view> values;
  std::size_t lineStart = header.find("\r\n");
  while (lineStart != std::string_view::npos) {
    lineStart += 2;
    const auto lineEnd = header.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) break;
    auto line = header.substr(lineStart, lineEnd - lineStart);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoringAsciiCase(line.substr(0, colon), name)) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      values.push_back(value);
    }
    lineStart = lineEnd;
  }
  return values;
}

// Only chunked is understood, once and as the last coding. The parser alone
// would take a request with another coding as one without a body and read
// that body as the next request, or call a coding next to a Content-Length
// malformed; so the raw header is judged before the parser sees it.
std::optional<FramingRefusal> transferCodingRefusal(std::string_view header) {
  const auto values = rawFieldValues(header, "Transfer-Encoding");
  if (values.empty()) return std::nullopt;
  int codings = 0;
  for (const auto value : values) {
    for (const auto coding : http::token_list{value}) {
      if (!equalsIgnoringAsciiCase(coding, "chunked")) {
        return FramingRefusal{http::status::not_implemented, "Transfer coding not supported"};
      }
      ++codings;
    }
  }
  if (codings != 1) return FramingRefusal{http::status::bad_request, "Malformed Transfer-Encoding"};
  // HTTP/1.0 has no transfer codings: its framing cannot be trusted.
  const auto requestLine = header.substr(0, header.find("\r\n"));
  if (requestLine.ends_with(" HTTP/1.0")) {
    return FramingRefusal{http::status::bad_request, "Transfer-Encoding in an HTTP/1.0 request"};
  }
  return std::nullopt;
}

// Where the header ends (just past its blank line), searching from `from`.
std::optional<std::size_t> headerEnd(std::string_view received, std::size_t from) {
  constexpr std::string_view kBlankLine = "\r\n\r\n";
  const auto at = received.find(kBlankLine, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at + kBlankLine.size();
}

// A header line that begins with a blank continues the line before it
// (obsolete line folding), or stands between the request line and the
// first field; both are refused rather than guessed at.
bool hasFoldedLine(std::string_view header) {
  return header.find("\r\n ") != std::string_view::npos || header.find("\r\n\t") != std::string_view::npos;
}

beast::tcp_stream makeStream(asio::ip::tcp::socket socket, std::nullptr_t) {
  return beast::tcp_stream(std::move(socket));
}

beast::ssl_stream<beast::tcp_stream> makeStream(asio::ip::tcp::socket socket,
                                                const std::shared_ptr<asio::ssl::context>& context) {
  return {std::move(socket), *context};
}

bool expectsContinue(const HttpRequestHeader& header) {
  const auto expect = header.find(http::field::expect);
  return expect != header.end() && equalsIgnoringAsciiCase(expect->value(), "100-continue");
}

}  // namespace

template <typename Stream>
BasicHttpConnection<Stream>::BasicHttpConnection(asio::ip::tcp::socket socket, asio::ip::address peer,
                                                 StreamContext context, const RestService& service, CallPool& calls,
                                                 const TransportLimits& limits, BodyBudget& bodies, ConnectionSet& set)
    : context_(std::move(context)),
      stream_(makeStream(std::move(socket), context_)),
      continue_(http::status::continue_, 11),
      service_(service),
      calls_(calls),
      limits_(limits),
      bodies_(bodies),
      set_(set),
      peer_(std::move(peer)) {}

template <typename Stream>
BasicHttpConnection<Stream>::~BasicHttpConnection() {
  set_.remove(this);
}

template <typename Stream>
void BasicHttpConnection<Stream>::start() {
  asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
    // The first request's time covers the handshake too.
    self->tcp().expires_after(self->limits_.firstRequestTimeout);
    if constexpr (kTls) {
      self->stream_.async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) return self->shutdown();
        self->awaitRequest();
      });
    } else {
      self->awaitRequest();
    }
  });
}

template <typename Stream>
void BasicHttpConnection<Stream>::close() {
  closing_ = true;
  asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->shutdown(); });
}

template <typename Stream>
void BasicHttpConnection<Stream>::shutdown() {
  if constexpr (kTls) {
    // Closed without a closing handshake, OpenSSL would drop the session
    // from its cache, and the caller's next connection would pay a full
    // handshake instead of resuming. A session that finished its handshake
    // is marked as closed in order; nothing is sent.
    SSL* tls = stream_.native_handle();
    if (SSL_is_init_finished(tls) == 1) {
      SSL_set_quiet_shutdown(tls, 1);
      SSL_shutdown(tls);
    }
  }
  beast::error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  tcp().close();
}

// Closing at once while the caller is still sending (a body the server
// refused to read) would reset the connection and could destroy the answer
// before the caller reads it; so stop sending, drop what arrives for a short
// bounded time, then close. Over TLS the closing handshake does the same:
// it sends close_notify and drops what arrives until the caller's own, for
// the same bounded time.
template <typename Stream>
void BasicHttpConnection<Stream>::lingerClose() {
  if constexpr (kTls) {
    tcp().expires_after(kLingerTime);
    stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->shutdown(); });
    return;
  }
  beast::error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  tcp().expires_after(kLingerTime);
  drain();
}

template <typename Stream>
void BasicHttpConnection<Stream>::drain() {
  if (closing_) return shutdown();
  buffer_.consume(buffer_.size());
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return self->shutdown();
                            self->drain();
                          });
}

// A new connection's first header must be in within the first-request time
// of the accept (armed by start()). Between later requests the idle time-out
// applies, or the first-request time again while the caller has not
// authenticated: such a connection is kept only briefly. Once the first
// byte of a request is in, the whole request must arrive within the read
// time-out, so a client that trickles its headers cannot hold the connection.
template <typename Stream>
void BasicHttpConnection<Stream>::awaitRequest() {
  if (closing_) return shutdown();
  headerScanned_ = 0;
  head_ = false;  // a refusal before the parser runs answers with its body
  if (!begun()) return collectHeader();
  endRequest();
  if (buffer_.size() > 0) {
    tcp().expires_after(limits_.readTimeout);
    return collectHeader();
  }
  tcp().expires_after(trusted() ? limits_.idleTimeout : limits_.firstRequestTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t received) {
                            if (ec) return self->shutdown();
                            self->buffer_.commit(received);
                            self->tcp().expires_after(self->limits_.readTimeout);
                            self->collectHeader();
                          });
}

// The header is gathered whole before the parser sees it, so that its raw
// lines can be judged: the parser joins folded lines without a word.
template <typename Stream>
void BasicHttpConnection<Stream>::collectHeader() {
  const std::string_view received(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  if (const auto end = headerEnd(received, headerScanned_)) {
    if (*end > limits_.maxHeaderBytes) {
      return refuse(http::status::request_header_fields_too_large, "Request header too large");
    }
    const auto header = received.substr(0, *end);
    if (hasFoldedLine(header)) return refuse(http::status::bad_request, "Folded header lines are not accepted");
    if (const auto refusal = transferCodingRefusal(header)) return refuse(refusal->status, refusal->message);
    return readRequest();
  }
  if (received.size() > limits_.maxHeaderBytes) {
    return refuse(http::status::request_header_fields_too_large, "Request header too large");
  }
  // The blank line may straddle this read and the next.
  headerScanned_ = received.size() < 3 ? 0 : received.size() - 3;
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t more) {
                            if (ec) return self->shutdown();
                            self->buffer_.commit(more);
                            self->collectHeader();
                          });
}

// The whole header is in the buffer: the parser takes it without waiting.
template <typename Stream>
void BasicHttpConnection<Stream>::readRequest() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
  parser_->body_limit(limits_.maxBodyBytes);
  admission_.reset();
  bodyLease_.reset();
  head_ = false;
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t headerBytes) {
                            self->onHeader(ec, headerBytes);
                          });
}

template <typename Stream>
bool BasicHttpConnection<Stream>::failedRead(beast::error_code ec) {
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
template <typename Stream>
void BasicHttpConnection<Stream>::onHeader(beast::error_code ec, std::size_t headerBytes) {
  if (failedRead(ec)) return;
  // The parser's own limit lets a header pass by up to one read's worth;
  // the configured number of bytes is the limit.
  if (headerBytes > limits_.maxHeaderBytes) {
    return refuse(http::status::request_header_fields_too_large, "Request header too large");
  }
  auto& header = parser_->get();
  head_ = header.method() == http::verb::head;
  if (header.version() >= 11 && header.find(http::field::host) == header.end()) {
    return refuse(http::status::bad_request, "Missing Host header");
  }
  if (header.count(http::field::host) > 1) return refuse(http::status::bad_request, "More than one Host header");
  // A request through a proxy names the whole address; only its path and
  // query route the request.
  if (auto origin = originForm(header.target())) header.target(*origin);
  const bool firstRequest = !begun();
  if (!beginRequest()) return shutdown();
  admission_.emplace(service_.admit(header, limits_.maxBodyBytes, peer_));
  // A caller who logged in is never closed to make room for others.
  if (admission_->authenticated && !trust()) return shutdown();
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
  // The first request's time covered its header; its body gets the read time.
  if (firstRequest) tcp().expires_after(limits_.readTimeout);
  if (!expectsContinue(header)) return readBody();
  http::async_write(stream_, continue_, [self = this->shared_from_this()](beast::error_code written, std::size_t) {
    if (written) return self->shutdown();
    self->readBody();
  });
}

template <typename Stream>
void BasicHttpConnection<Stream>::readBody() {
  http::async_read(stream_, buffer_, *parser_,
                   [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

template <typename Stream>
void BasicHttpConnection<Stream>::onRead(beast::error_code ec) {
  if (failedRead(ec)) return;
  tcp().expires_never();
  PendingRequest pending{parser_->release(), std::move(*admission_), std::move(bodyLease_), {}};
  parser_.reset();
  admission_.reset();
  bodyLease_.reset();
  pending.routed = service_.route(pending.request, pending.admission);
  if (auto reply = service_.handleWithoutBlocking(pending.request, pending.admission, pending.routed)) {
    // A closed session's object goes before its caller hears so.
    pending.admission.session.reset();
    return answer(std::move(*reply));
  }
  auto queued = std::make_shared<PendingRequest>(std::move(pending));
  calls_.post([self = this->shared_from_this(), pending = std::move(queued)]() mutable {
    if (self->closing_) return;
    auto reply = self->service_.handle(pending->request, pending->admission, pending->routed);
    pending.reset();  // give the body back before the answer goes out
    asio::post(self->stream_.get_executor(),
               [self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
  });
}

// An answer to HEAD keeps its Content-Length but sends no body.
template <typename Stream>
void BasicHttpConnection<Stream>::answer(HttpReply reply) {
  if (closing_) return shutdown();
  if (auto* text = std::get_if<HttpResponse>(&reply); text != nullptr && head_) {
    const auto length = text->body().size();
    if (!text->has_content_length() || length > 0) {
      text->body().clear();
      text->content_length(length);
    }
  }
  response_ = std::make_shared<HttpReply>(std::move(reply));
  tcp().expires_after(limits_.readTimeout);
  std::visit(
      [this](auto& response) {
        http::async_write(stream_, response, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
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
template <typename Stream>
void BasicHttpConnection<Stream>::refuse(http::status status, std::string_view message) {
  HttpResponse response{status, 11};
  response.set(http::field::content_type, "application/json");
  response.keep_alive(false);
  response.body() = nlohmann::json{{"error", message}}.dump();
  response.prepare_payload();
  answer(std::move(response));
}

template class BasicHttpConnection<beast::tcp_stream>;
template class BasicHttpConnection<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace korvo::platform::datasnap
