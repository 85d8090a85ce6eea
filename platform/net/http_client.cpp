#include "platform/net/http_client.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "platform/ascii.h"
#include "platform/base64.h"
#include "platform/error.h"
#include "platform/net/deadline_stream.h"

namespace korvo::platform::net {
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;

}  // namespace

std::string HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringAsciiCase(key, name)) return value;
  }
  return {};
}

HttpClient::HttpClient(std::string host, std::uint16_t port, HttpClientOptions options)
    : host_(std::move(host)),
      port_(port),
      options_(std::move(options)),
      stream_(std::make_unique<DeadlineStream>(options_.tls)) {
  if (!options_.user.empty() || !options_.password.empty()) {
    authorization_ = "Basic " + encodeBase64(options_.user + ":" + options_.password);
  }
}

// Defined here because the header only forward-declares DeadlineStream, and unique_ptr needs the
// complete type to delete it.
HttpClient::~HttpClient() = default;

bool HttpClient::isConnected() const { return stream_->isOpen(); }

bool HttpClient::isQuiet() { return stream_->isQuiet(); }

const X509* HttpClient::peerCertificate() { return stream_->peerCertificate(); }

void HttpClient::close() { stream_->close(); }

void HttpClient::connect() {
  repliesOnConnection_ = 0;
  ++connectionsMade_;
  stream_->connect(host_, port_, options_.timeout);
}

// A server that answered "Connection: close", or closed a kept connection
// while it sat idle, gets the request on a new connection. A request that
// failed is sent again only when the options allow it, and only when its
// connection had carried a reply before and died before the first byte of
// this one: what a server does to a connection it closed as idle. One
// deadline holds for the whole request, the new connection included.
HttpReply HttpClient::request(std::string_view verb, const std::string& target, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
  const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
  const auto reconnect = [&] {
    repliesOnConnection_ = 0;
    ++connectionsMade_;
    stream_->connect(host_, port_, deadline, options_.timeout);
  };
  // A new connection may hold what TLS sends after its handshake; only one
  // that carried a reply is judged by what came since.
  if (!stream_->isOpen() || (repliesOnConnection_ > 0 && !stream_->isQuiet())) reconnect();
  if (auto reply = exchange(verb, target, body, headers, deadline, options_.resendOnDeadConnection)) return *reply;
  reconnect();
  ++requestsResent_;
  return *exchange(verb, target, body, headers, deadline, false);
}

std::optional<HttpReply> HttpClient::exchange(std::string_view verb, const std::string& target, const std::string& body,
                                              const std::vector<std::pair<std::string, std::string>>& headers,
                                              std::chrono::steady_clock::time_point deadline, bool mayResend) {
  const auto failed = [this](const std::string& what, NetworkError::Kind kind = NetworkError::Kind::broken) {
    stream_->close();
    return NetworkError(kind, "HTTP request to " + stream_->peer() + " failed: " + what);
  };
  const auto timedOut = [&] {
    return failed("no answer within " + std::to_string(options_.timeout.count()) + " ms", NetworkError::Kind::timedOut);
  };
  const auto verbCode = http::string_to_verb(verb);
  if (verbCode == http::verb::unknown) throw Error("Unknown HTTP verb " + std::string(verb));
  mayResend = mayResend && repliesOnConnection_ > 0;

  http::request<http::string_body> request{verbCode, target, 11};
  request.set(http::field::host, host_ + ":" + std::to_string(port_));
  request.set(http::field::connection, "keep-alive");
  if (!authorization_.empty()) request.set(http::field::authorization, authorization_);
  for (const auto& [name, value] : headers) request.set(name, value);
  if (!body.empty() || verbCode == http::verb::post || verbCode == http::verb::put) {
    request.body() = body;
    request.prepare_payload();
  }

  stream_->setDeadline(deadline);
  const auto written =
      stream_->run([&](auto& stream, auto handler) { http::async_write(stream, request, std::move(handler)); });
  if (written.error) {
    if (DeadlineStream::timedOut(written.error)) throw timedOut();
    if (mayResend) {
      stream_->close();
      return std::nullopt;
    }
    throw failed(written.error.message());
  }

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.header_limit(kMaxHeaderBytes);
  parser.body_limit(options_.maxReplyBytes);
  const auto read =
      stream_->run([&](auto& stream, auto handler) { http::async_read(stream, buffer, parser, std::move(handler)); });
  if (read.error) {
    if (DeadlineStream::timedOut(read.error)) throw timedOut();
    if (mayResend && !parser.got_some() && buffer.size() == 0) {
      stream_->close();
      return std::nullopt;
    }
    if (read.error == http::error::body_limit) {
      throw failed("the reply is longer than " + std::to_string(options_.maxReplyBytes) + " bytes");
    }
    throw failed(read.error.message());
  }
  stream_->clearDeadline();

  auto response = parser.release();
  HttpReply reply;
  reply.status = response.result_int();
  for (const auto& field : response) reply.headers.emplace_back(field.name_string(), field.value());
  reply.body = std::move(response.body());
  ++repliesOnConnection_;
  // Bytes after the reply answer nothing that was asked: a connection that
  // carries them is not used again.
  if (!response.keep_alive() || buffer.size() != 0) stream_->close();
  return reply;
}

}  // namespace korvo::platform::net
