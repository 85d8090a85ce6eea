#include "platform/datasnap/tcp_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;

namespace {

nlohmann::json resultOf(const std::string& replyPayload) {
  auto reply = tcp_protocol::parseReply(replyPayload);
  if (reply.isError) throw Error(reply.error);
  return nlohmann::json::parse(reply.result);
}

}  // namespace

TcpClient::TcpClient(const std::string& host, std::uint16_t port, const std::string& user,
                     const std::string& password) {
  boost::system::error_code ec;
  asio::ip::tcp::resolver resolver(io_);
  auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (!ec) asio::connect(socket_, endpoints, ec);
  if (ec) throw Error("Cannot connect to " + host + ":" + std::to_string(port) + ": " + ec.message());
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
  auto result = resultOf(exchange(tcp_protocol::connectMessage(user, password)));
  sessionId_ = result.value("session", "");
}

std::vector<TcpClient::Parameter> TcpClient::prepare(const std::string& methodText) {
  std::vector<Parameter> parameters;
  for (const auto& item : resultOf(exchange(tcp_protocol::prepareMessage(methodText)))) {
    parameters.push_back({item.value("name", ""), item.value("direction", "")});
  }
  return parameters;
}

MethodResult TcpClient::execute(const std::string& methodText, const std::vector<std::string>& parameters) {
  auto values = resultOf(exchange(tcp_protocol::executeMessage(methodText, parameters)));
  if (!values.is_array() || values.empty()) return std::nullopt;
  return values[0].get<std::string>();
}

std::string TcpClient::exchange(const std::string& payload) {
  boost::system::error_code ec;
  asio::write(socket_, asio::buffer(tcp_protocol::frame(payload)), ec);
  std::array<unsigned char, tcp_protocol::kLengthBytes> length{};
  if (!ec) asio::read(socket_, asio::buffer(length), ec);
  if (ec) throw Error("Connection to the server lost: " + ec.message());
  std::string reply(tcp_protocol::decodeLength(length), '\0');
  asio::read(socket_, asio::buffer(reply), ec);
  if (ec) throw Error("Connection to the server lost: " + ec.message());
  return reply;
}

}  // namespace korvo::platform::datasnap
