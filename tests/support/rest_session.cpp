/*
 * Speaks HTTP/1.1 to the remote-method server over one blocking socket that the constructor opens.
 * Each post() writes a request and reads its whole answer before returning; call() wraps post()
 * with JSON arguments and unpacks the result. The first answer that carries a session id switches
 * later requests from credentials to that session, which outlives a reconnect.
 */
#include "tests/support/rest_session.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/datasnap/test_support.h"

namespace korvo::testing {

struct RestSession::Impl {
  explicit Impl(std::uint16_t p) : port(p) { connect(); }

  void connect() {
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    socket.set_option(boost::asio::ip::tcp::no_delay(true));
  }
  void reconnect() {
    boost::system::error_code ignored;
    socket.close(ignored);
    // Bytes read ahead from the old connection would otherwise be parsed as the start of the next
    // answer.
    buffer.clear();
    connect();
  }

  std::uint16_t port;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket{io};
  boost::beast::flat_buffer buffer;
  std::string session;
};

RestSession::RestSession(std::uint16_t port) : impl_(std::make_unique<Impl>(port)) {}

RestSession::~RestSession() = default;

RestSession::Answer RestSession::post(const std::string& method, const std::string& body) {
  namespace http = boost::beast::http;
  auto& session = impl_->session;
  // The method name travels between encoded double quotes (%22) in the path.
  http::request<http::string_body> request{http::verb::post, "/datasnap/rest/TIntegrador/%22" + method + "%22/", 11};
  request.set(http::field::host, "127.0.0.1");
  if (session.empty()) {
    request.set(http::field::authorization, platform::datasnap::testing::goodCredentials());
  } else {
    request.set(http::field::pragma, "dssession=" + session);
  }
  request.set(http::field::content_type, "text/plain;charset=UTF-8");
  request.body() = body;
  request.prepare_payload();
  http::write(impl_->socket, request);
  http::response_parser<http::string_body> parser;
  // Raises Beast's default limit on a response body, so answers up to 64 MiB are read.
  parser.body_limit(64 * 1024 * 1024);
  http::read(impl_->socket, impl_->buffer, parser);
  auto response = parser.release();
  if (session.empty()) {
    const std::string pragma(response[http::field::pragma]);
    const auto start = pragma.find("dssession=");
    // The id ends at the next comma: in "dssession=12,x" the comma is at 12, so 12 - 0 - 10 = 2
    // characters, "12". Without a comma the count is huge and substr stops at the end of the text.
    if (start != std::string::npos) session = pragma.substr(start + 10, pragma.find(',', start) - start - 10);
  }
  // Done after the session is stored, so the next post() finds an open connection.
  if (!response.keep_alive()) impl_->reconnect();
  return {response.result_int(), response.body()};
}

std::string RestSession::call(const std::string& method, const std::vector<std::string>& arguments) {
  const auto answer = post(method, nlohmann::json{{"_parameters", arguments}}.dump());
  if (answer.status != 200) {
    throw std::runtime_error(method + ": HTTP " + std::to_string(answer.status) + " " + answer.body);
  }
  const auto body = nlohmann::json::parse(answer.body);
  const auto& result = body.at("result");
  // An empty result, or a first element that is not a string, gives "".
  return result.empty() || !result[0].is_string() ? std::string() : result[0].get<std::string>();
}

}  // namespace korvo::testing
