/*
 * Sends one HTTP/1.1 request at a time over a kept-alive connection and returns the reply as plain
 * strings. request() connects when the stream is closed and hands over to exchange(), which builds
 * the message, writes it, reads the reply and copies it out. Whether the stream is open carries
 * over between calls: a failed transfer or a reply that ends the connection closes it, so the
 * following request connects afresh.
 */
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
    : host_(std::move(host)), port_(port), options_(std::move(options)), stream_(std::make_unique<DeadlineStream>()) {
  // Encoded once and reused for each request. A user without a password still gives a header: user
  // "a" encodes "a:".
  if (!options_.user.empty() || !options_.password.empty()) {
    authorization_ = "Basic " + encodeBase64(options_.user + ":" + options_.password);
  }
}

// Defined here because the header only forward-declares DeadlineStream, and unique_ptr needs the
// complete type to delete it.
HttpClient::~HttpClient() = default;

bool HttpClient::isConnected() const { return stream_->isOpen(); }

void HttpClient::close() { stream_->close(); }

void HttpClient::connect() { stream_->connect(host_, port_, options_.timeout); }

// A server that answered "Connection: close" closed the connection after its
// reply; the next request opens a new one. A request that failed is never
// sent again: it may have run on the server.
HttpReply HttpClient::request(std::string_view verb, const std::string& target, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
  if (!stream_->isOpen()) connect();
  return exchange(verb, target, body, headers);
}

HttpReply HttpClient::exchange(std::string_view verb, const std::string& target, const std::string& body,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
  // Closes the stream before building the error, so a late or half-read reply cannot be taken for
  // the answer to the next request.
  const auto failed = [this](const std::string& what, NetworkError::Kind kind = NetworkError::Kind::broken) {
    stream_->close();
    return NetworkError(kind, "HTTP request to " + stream_->peer() + " failed: " + what);
  };
  const auto verbCode = http::string_to_verb(verb);
  if (verbCode == http::verb::unknown) throw Error("Unknown HTTP verb " + std::string(verb));

  http::request<http::string_body> request{verbCode, target, 11};
  request.set(http::field::host, host_ + ":" + std::to_string(port_));
  request.set(http::field::connection, "keep-alive");
  if (!authorization_.empty()) request.set(http::field::authorization, authorization_);
  // set() replaces a field of the same name, so a caller's header overrides the ones set above.
  for (const auto& [name, value] : headers) request.set(name, value);
  // A POST or PUT with an empty body still goes through prepare_payload(), which then states a
  // Content-Length of 0.
  if (!body.empty() || verbCode == http::verb::post || verbCode == http::verb::put) {
    request.body() = body;
    request.prepare_payload();
  }

  // One deadline covers both write and read: at 15000 ms, a write that takes 2000 leaves 13000 for
  // the reply.
  stream_->setDeadline(options_.timeout);
  auto ec = stream_->run([&](auto handler) { http::async_write(stream_->stream(), request, std::move(handler)); });
  if (ec) {
    if (DeadlineStream::timedOut(ec)) {
      throw failed("no answer within " + std::to_string(options_.timeout.count()) + " ms",
                   NetworkError::Kind::timedOut);
    }
    throw failed(ec.message());
  }

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.header_limit(kMaxHeaderBytes);
  parser.body_limit(options_.maxReplyBytes);
  ec = stream_->run([&](auto handler) { http::async_read(stream_->stream(), buffer, parser, std::move(handler)); });
  if (ec) {
    if (DeadlineStream::timedOut(ec)) {
      throw failed("no answer within " + std::to_string(options_.timeout.count()) + " ms",
                   NetworkError::Kind::timedOut);
    }
    if (ec == http::error::body_limit) {
      throw failed("the reply is longer than " + std::to_string(options_.maxReplyBytes) + " bytes");
    }
    throw failed(ec.message());
  }
  stream_->stream().expires_never();

  auto response = parser.release();
  HttpReply reply;
  reply.status = response.result_int();
  for (const auto& field : response) reply.headers.emplace_back(field.name_string(), field.value());
  reply.body = std::move(response.body());
  // keep_alive() judges by the HTTP version and the Connection field, which moving the body out
  // has left intact.
  if (!response.keep_alive()) stream_->close();
  return reply;
}

}  // namespace korvo::platform::net
