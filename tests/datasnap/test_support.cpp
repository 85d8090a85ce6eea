/*
 * Holds the network code behind the test helpers: a one-shot HTTP call, kept-alive HTTP and HTTPS
 * clients, and a raw connection. Both kept-alive clients share one routine that sends a GET,
 * reconnects when needed and fills an HttpAnswer; they differ in the connect step they pass in.
 * Calls block the test's thread and nothing runs the io_context. The Impl structs keep Boost types
 * out of the header.
 */
#include "tests/datasnap/test_support.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cerrno>
#include <ctime>
#include <optional>

namespace korvo::platform::datasnap::testing {

HttpAnswer httpCall(std::uint16_t port, const std::string& verb, const std::string& target, const Headers& headers,
                    const std::string& body) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  // The 11 is Beast's way of writing HTTP/1.1.
  http::request<http::string_body> request{http::string_to_verb(verb), target, 11};
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  // POST and PUT go through here even with an empty body, so that prepare_payload writes a
  // Content-Length of 0 for them.
  if (!body.empty() || verb == "POST" || verb == "PUT") {
    request.set(http::field::content_type, "text/plain;charset=UTF-8");
    request.body() = body;
    request.prepare_payload();
  }
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Raises Beast's default limit to 64 MiB, so a large answer is not mistaken for a closed
  // connection below.
  parser.body_limit(64 * 1024 * 1024);
  // A HEAD answer may announce a length but carries no body; without this the read would wait for
  // bytes that never come.
  if (verb == "HEAD") parser.skip(true);
  beast::error_code ec;
  http::read(socket, buffer, parser, ec);
  HttpAnswer answer;
  // Any read error counts as closed, also an answer that breaks off midway or cannot be parsed.
  if (ec) {
    answer.closed = true;
    return answer;
  }
  auto response = parser.release();
  answer.status = response.result_int();
  answer.body = response.body();
  answer.pragma = std::string(response[http::field::pragma]);
  answer.contentType = std::string(response[http::field::content_type]);
  answer.wwwAuthenticate = std::string(response[http::field::www_authenticate]);
  return answer;
}

namespace {

// A GET on a kept connection (`stream`, made by `connect`, which answers
// whether it could connect), once more on a new one when the kept one was
// closed meanwhile; the connection is dropped when the server will not keep it.
template <typename Stream, typename Connect>
HttpAnswer getOnKeptConnection(std::optional<Stream>& stream, boost::beast::flat_buffer& buffer, Connect connect,
                               const std::string& host, const std::string& target, const Headers& headers) {
  namespace http = boost::beast::http;
  http::request<http::string_body> request{http::verb::get, target, 11};
  request.set(http::field::host, host);
  for (const auto& [name, value] : headers) request.set(name, value);
  HttpAnswer answer;
  // Set before the loop so that each way out without an answer reports closed; a complete answer
  // clears it.
  answer.closed = true;
  // Two rounds are enough: the first may find the kept connection dead, and the second runs on a
  // new one. If that fails too, the caller gets closed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!stream && !connect()) return answer;
    boost::beast::error_code ec;
    http::write(*stream, request, ec);
    http::response_parser<http::string_body> parser;
    // The buffer belongs to the client and not to this call, because a read may take in bytes
    // beyond the current answer that the next one needs.
    if (!ec) http::read(*stream, buffer, parser, ec);
    if (ec) {
      // An empty optional is what makes the next round, or the next call, connect again.
      stream.reset();
      continue;
    }
    const auto& response = parser.get();
    answer.closed = false;
    answer.status = response.result_int();
    answer.body = response.body();
    answer.pragma = std::string(response[http::field::pragma]);
    if (!response.keep_alive()) stream.reset();
    return answer;
  }
  return answer;
}

}  // namespace

struct HttpClientFrom::Impl {
  std::uint16_t port;
  std::string from;
  // Declared before the socket so that it is destroyed after it; the socket needs its io_context
  // to the end.
  boost::asio::io_context io;
  std::optional<boost::asio::ip::tcp::socket> socket;
  boost::beast::flat_buffer buffer;

  bool connect() {
    socket.emplace(io);
    socket->open(boost::asio::ip::tcp::v4());
    // Binding before connecting is what makes the server see the chosen address as the caller;
    // port 0 lets the system pick a free one.
    socket->bind({boost::asio::ip::make_address(from), 0});
    socket->connect({boost::asio::ip::make_address("127.0.0.1"), port});
    timeval timeout{5, 0};
    ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Bytes left from the old connection would otherwise be parsed as the start of the first
    // answer on the new one.
    buffer.clear();
    // Failures leave as exceptions from the calls above, so this version never answers false,
    // unlike the HTTPS one.
    return true;
  }
};

HttpClientFrom::HttpClientFrom(std::uint16_t port, std::string fromAddress) : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
  impl_->from = std::move(fromAddress);
}

// Defined here, where Impl is a complete type, because the unique_ptr has to delete it.
HttpClientFrom::~HttpClientFrom() = default;

HttpAnswer HttpClientFrom::get(const std::string& target, const Headers& headers) {
  return getOnKeptConnection(
      impl_->socket, impl_->buffer, [this] { return impl_->connect(); }, "127.0.0.1", target, headers);
}

struct HttpsClient::Impl {
  using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  std::uint16_t port;
  boost::asio::io_context io;
  boost::asio::ssl::context context{boost::asio::ssl::context::tls_client};
  std::optional<Stream> stream;
  boost::beast::flat_buffer buffer;

  bool connect() {
    // A TLS stream cannot be used for a second session, so each connect builds a new one from the
    // shared context.
    stream.emplace(io, context);
    buffer.clear();
    stream->set_verify_callback(boost::asio::ssl::host_name_verification("localhost"));
    auto& tcp = boost::beast::get_lowest_layer(*stream);
    tcp.expires_after(std::chrono::seconds(10));
    boost::beast::error_code ec;
    tcp.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
    if (!ec) stream->handshake(boost::asio::ssl::stream_base::client, ec);
    // Dropping the half-made stream keeps a failed handshake from being reused by the next get,
    // and leaves peerNotAfter without a certificate to report.
    if (ec) stream.reset();
    return !ec;
  }
};

HttpsClient::HttpsClient(std::uint16_t port, std::filesystem::path caFile) : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
  impl_->context.load_verify_file(caFile.string());
  // Set on the context before any stream exists, since a stream takes over the context's settings
  // when it is made.
  impl_->context.set_verify_mode(boost::asio::ssl::verify_peer);
}

HttpsClient::~HttpsClient() = default;

HttpAnswer HttpsClient::get(const std::string& target, const Headers& headers) {
  return getOnKeptConnection(
      impl_->stream, impl_->buffer, [this] { return impl_->connect(); }, "localhost", target, headers);
}

std::chrono::system_clock::time_point HttpsClient::peerNotAfter() const {
  // Without a current connection the answer is the clock's epoch. That is also the case after an
  // answer that ended the connection, because the stream is then dropped.
  if (!impl_->stream) return {};
  // The get0 call lends the certificate without passing ownership, so it must not be freed here.
  X509* certificate = SSL_get0_peer_certificate(impl_->stream->native_handle());
  if (certificate == nullptr) return {};
  std::tm parts{};
  ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &parts);
  // The broken-down time is in UTC; mktime would read it as local time and shift the result.
  return std::chrono::system_clock::from_time_t(::timegm(&parts));
}

struct RawConnection::Impl {
  boost::asio::io_context io;
  // Built from io, so io has to stay declared above it.
  boost::asio::ip::tcp::socket socket{io};
};

RawConnection::RawConnection(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  timeval timeout{5, 0};
  ::setsockopt(fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

RawConnection::~RawConnection() = default;

bool RawConnection::send(const std::string& bytes) {
  boost::system::error_code ec;
  boost::asio::write(impl_->socket, boost::asio::buffer(bytes), ec);
  return !ec;
}

std::string RawConnection::readUntilClosed() {
  std::string received;
  char chunk[4096];
  while (true) {
    // Calls recv directly so that the receive time-out set in the constructor comes back as
    // EAGAIN.
    const auto got = ::recv(fd(), chunk, sizeof chunk, 0);
    if (got == 0) return received;
    // On a time-out the bytes received so far are dropped in favour of the marker text; on another
    // error, such as a reset, they are returned.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? "<timeout>" : received;
    received.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string RawConnection::readUntil(const std::string& marker) {
  std::string received;
  char c = 0;
  while (received.find(marker) == std::string::npos) {
    // Reads one byte at a time so that nothing after the marker is consumed and a later read can
    // still get it. On a close or time-out the partial text is returned, so callers must check for
    // the marker themselves.
    if (::recv(fd(), &c, 1, 0) != 1) break;
    received.push_back(c);
  }
  return received;
}

// Lends the descriptor for system calls; the socket still owns and closes it.
int RawConnection::fd() { return impl_->socket.native_handle(); }

}  // namespace korvo::platform::datasnap::testing
