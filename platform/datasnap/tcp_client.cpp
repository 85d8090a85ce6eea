/*
 * Turns each client call into one message and one reply on a blocking connection. The public calls
 * build a payload with tcp_protocol, exchange sends it and reads the framed answer, and resultOf
 * unwraps the result or throws the server's error. An error reply leaves the connection open,
 * while a transport failure goes through fail, which closes it. The constructor logs in the same
 * way, so an object that exists has had its connect accepted.
 */
#include "platform/datasnap/tcp_client.h"

#include <array>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"
#include "platform/net/deadline_stream.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;

// The result is parsed a second time because parseReply hands it over as JSON text.
nlohmann::json TcpClient::resultOf(const std::string& replyPayload) const {
  auto reply = tcp_protocol::parseReply(replyPayload, options_.maxJsonDepth);
  if (reply.isError) throw Error(reply.error);
  return parseJsonWithDepthLimit(reply.result, options_.maxJsonDepth);
}

TcpClient::TcpClient(const std::string& host, std::uint16_t port, const std::string& user, const std::string& password,
                     TcpClientOptions options)
    : options_(options), stream_(std::make_unique<net::DeadlineStream>()) {
  stream_->connect(host, port, options_.timeout);
  auto result = resultOf(exchange(tcp_protocol::connectMessage(user, password)));
  // A result that is no object, or has no "session" member, leaves the id empty and does not fail
  // the connect.
  sessionId_ = result.is_object() ? result.value("session", "") : "";
}

// Defined here because the header only declares DeadlineStream, and unique_ptr needs the complete
// type to delete it.
TcpClient::~TcpClient() = default;

bool TcpClient::isOpen() const { return stream_->isOpen(); }

void TcpClient::close() { stream_->close(); }

std::vector<TcpClient::Parameter> TcpClient::prepare(const std::string& methodText) {
  std::vector<Parameter> parameters;
  const auto list = resultOf(exchange(tcp_protocol::prepareMessage(methodText)));
  if (!list.is_array()) throw Error("The server's parameter list of " + methodText + " is not a list");
  for (const auto& item : list) {
    if (!item.is_object()) throw Error("The server's parameter list of " + methodText + " is malformed");
    // A name or direction that is missing or not text becomes an empty string; only an item that
    // is not an object fails the call.
    const auto name = item.find("name");
    const auto direction = item.find("direction");
    parameters.push_back({name != item.end() && name->is_string() ? name->get<std::string>() : "",
                          direction != item.end() && direction->is_string() ? direction->get<std::string>() : ""});
  }
  return parameters;
}

MethodResult TcpClient::execute(const std::string& methodText, const std::vector<std::string>& parameters) {
  auto values = resultOf(exchange(tcp_protocol::executeMessage(methodText, parameters)));
  // An empty list means a procedure, so [] gives nothing while [""] gives an empty text. Values
  // after the first are ignored here; executeValues returns them too.
  if (!values.is_array() || values.empty()) return std::nullopt;
  if (!values[0].is_string()) throw Error("The server's answer to " + methodText + " is not text");
  return values[0].get<std::string>();
}

std::string TcpClient::executeValues(const std::string& methodText, const std::vector<std::string>& parameters) {
  return resultOf(exchange(tcp_protocol::executeMessage(methodText, parameters))).dump();
}

// Closes before throwing, so that a late or half-read reply can never be taken for the answer to
// the next message.
void TcpClient::fail(const std::string& what, net::NetworkError::Kind kind) {
  stream_->close();
  throw net::NetworkError(kind, "Connection to the server " + stream_->peer() + " lost: " + what);
}

std::string TcpClient::exchange(const std::string& payload) {
  if (!stream_->isOpen()) throw Error("Connection to the server " + stream_->peer() + " is closed");
  // Framed before anything is sent: a payload too long for the length field throws here and leaves
  // the connection usable.
  const auto framed = tcp_protocol::frame(payload);
  // One deadline for the message and its whole reply.
  stream_->setDeadline(options_.timeout);
  // Does not return, since fail throws on both paths; the code after each check runs only when the
  // step succeeded.
  const auto failed = [this](boost::system::error_code ec) {
    if (net::DeadlineStream::timedOut(ec)) {
      fail("no answer within " + std::to_string(options_.timeout.count()) + " ms", net::NetworkError::Kind::timedOut);
    }
    fail(ec.message());
  };
  auto ec = stream_->run(
      [&](auto handler) { asio::async_write(stream_->stream(), asio::buffer(framed), std::move(handler)); });
  if (ec) failed(ec);

  std::array<unsigned char, tcp_protocol::kLengthBytes> length{};
  ec = stream_->run(
      [&](auto handler) { asio::async_read(stream_->stream(), asio::buffer(length), std::move(handler)); });
  if (ec) failed(ec);
  const auto announced = tcp_protocol::decodeLength(length);
  // The unread payload would still be in the stream, so the connection cannot be used after this
  // refusal.
  if (announced > options_.maxReplyBytes) {
    fail("the reply announces " + std::to_string(announced) + " bytes, more than the " +
         std::to_string(options_.maxReplyBytes) + " accepted");
  }
  std::string reply(announced, '\0');
  ec =
      stream_->run([&](auto handler) { asio::async_read(stream_->stream(), asio::buffer(reply), std::move(handler)); });
  if (ec) failed(ec);
  // Lifts the deadline, so that idle time between two calls does not count against the connection.
  stream_->stream().expires_never();
  return reply;
}

}  // namespace korvo::platform::datasnap
