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
    : host_(host),
      port_(port),
      connectMessage_(tcp_protocol::connectMessage(user, password)),
      options_(std::move(options)),
      stream_(std::make_unique<net::DeadlineStream>(options_.tls)) {
  stream_->connect(host_, port_, options_.timeout);
  logIn(std::chrono::steady_clock::now() + options_.timeout);
}

void TcpClient::logIn(std::chrono::steady_clock::time_point deadline) {
  repliesOnConnection_ = 0;
  auto result = resultOf(*attempt(tcp_protocol::frame(connectMessage_), deadline, false));
  sessionId_ = result.is_object() ? result.value("session", "") : "";
}

// Defined here because the header only declares DeadlineStream, and unique_ptr needs the complete
// type to delete it.
TcpClient::~TcpClient() = default;

bool TcpClient::isOpen() const { return stream_->isOpen(); }

bool TcpClient::isQuiet() { return stream_->isQuiet(); }

const X509* TcpClient::peerCertificate() { return stream_->peerCertificate(); }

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
  const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
  const auto reopen = [&] {
    ++connectionsMade_;
    stream_->connect(host_, port_, deadline, options_.timeout);
    logIn(deadline);
  };
  if (options_.reconnect && !stream_->isQuiet()) reopen();
  if (!stream_->isOpen()) throw Error("Connection to the server " + stream_->peer() + " is closed");
  const auto framed = tcp_protocol::frame(payload);
  if (auto reply = attempt(framed, deadline, options_.reconnect)) return std::move(*reply);
  reopen();
  ++messagesResent_;
  return std::move(*attempt(framed, deadline, false));
}

std::optional<std::string> TcpClient::attempt(const std::string& framed, std::chrono::steady_clock::time_point deadline,
                                              bool mayResend) {
  mayResend = mayResend && repliesOnConnection_ > 0;
  // One deadline for the message and its whole reply.
  stream_->setDeadline(deadline);
  const auto failed = [this](boost::system::error_code ec) {
    if (net::DeadlineStream::timedOut(ec)) {
      fail("no answer within " + std::to_string(options_.timeout.count()) + " ms", net::NetworkError::Kind::timedOut);
    }
    fail(ec.message());
  };
  const auto written = stream_->run(
      [&](auto& stream, auto handler) { asio::async_write(stream, asio::buffer(framed), std::move(handler)); });
  if (written.error) {
    if (mayResend && !net::DeadlineStream::timedOut(written.error)) {
      stream_->close();
      return std::nullopt;
    }
    failed(written.error);
  }

  std::array<unsigned char, tcp_protocol::kLengthBytes> length{};
  const auto announcedRead = stream_->run(
      [&](auto& stream, auto handler) { asio::async_read(stream, asio::buffer(length), std::move(handler)); });
  if (announcedRead.error) {
    if (mayResend && announcedRead.bytes == 0 && !net::DeadlineStream::timedOut(announcedRead.error)) {
      stream_->close();
      return std::nullopt;
    }
    failed(announcedRead.error);
  }
  const auto announced = tcp_protocol::decodeLength(length);
  if (announced > options_.maxReplyBytes) {
    fail("the reply announces " + std::to_string(announced) + " bytes, more than the " +
         std::to_string(options_.maxReplyBytes) + " accepted");
  }
  std::string reply(announced, '\0');
  const auto bodyRead = stream_->run(
      [&](auto& stream, auto handler) { asio::async_read(stream, asio::buffer(reply), std::move(handler)); });
  if (bodyRead.error) failed(bodyRead.error);
  stream_->clearDeadline();
  ++repliesOnConnection_;
  return reply;
}

}  // namespace korvo::platform::datasnap
