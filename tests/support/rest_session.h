#pragma once

// One keep-alive HTTP connection to the remote-method server, as a store's
// program holds it: Basic credentials on the first call, its session
// afterwards.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/datasnap/test_support.h"

namespace korvo::testing {

class RestSession {
 public:
  struct Answer {
    unsigned status = 0;
    std::string body;
  };

  explicit RestSession(std::uint16_t port) : port_(port) { connect(); }

  // POSTs `body` as it stands (it need not be valid JSON) to the method.
  Answer post(const std::string& method, const std::string& body) {
    namespace http = boost::beast::http;
    http::request<http::string_body> request{http::verb::post, "/datasnap/rest/TIntegrador/%22" + method + "%22/", 11};
    request.set(http::field::host, "127.0.0.1");
    if (session_.empty()) {
      request.set(http::field::authorization, platform::datasnap::testing::goodCredentials());
    } else {
      request.set(http::field::pragma, "dssession=" + session_);
    }
    request.set(http::field::content_type, "text/plain;charset=UTF-8");
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    http::read(socket_, buffer_, parser);
    auto response = parser.release();
    if (session_.empty()) {
      const std::string pragma(response[http::field::pragma]);
      const auto start = pragma.find("dssession=");
      if (start != std::string::npos) session_ = pragma.substr(start + 10, pragma.find(',', start) - start - 10);
    }
    if (!response.keep_alive()) reconnect();
    return {response.result_int(), response.body()};
  }

  // The result text of a call ("" for a procedure). Throws
  // std::runtime_error on anything but a 200 with a result.
  std::string call(const std::string& method, const std::vector<std::string>& arguments) {
    const auto answer = post(method, nlohmann::json{{"_parameters", arguments}}.dump());
    if (answer.status != 200) {
      throw std::runtime_error(method + ": HTTP " + std::to_string(answer.status) + " " + answer.body);
    }
    const auto body = nlohmann::json::parse(answer.body);
    const auto& result = body.at("result");
    return result.empty() || !result[0].is_string() ? std::string() : result[0].get<std::string>();
  }

 private:
  void connect() {
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
    socket_.set_option(boost::asio::ip::tcp::no_delay(true));
  }
  void reconnect() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    buffer_.clear();
    connect();
  }

  std::uint16_t port_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  boost::beast::flat_buffer buffer_;
  std::string session_;
};

}  // namespace korvo::testing
