#include "platform/datasnap/tcp_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/datasnap/protocol_choices.h"
#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// The method that `text` ("Class.Method") names, as its class and its index
// there; throws with the protocol's message when the registry has none.
std::pair<const ServerClass*, std::size_t> methodNamed(const ClassRegistry& registry, std::string_view text) {
  auto [className, methodName] = tcp_protocol::splitMethodText(text);
  const auto* serverClass = registry.findClass(className);
  if (serverClass == nullptr) throw Error("Server class " + className + " not found");
  const auto method = ClassRegistry::findMethod(*serverClass, methodName);
  if (!method) throw Error("Server method " + methodName + " not found");
  return {serverClass, *method};
}

}  // namespace

TcpConnection::TcpConnection(asio::ip::tcp::socket socket, asio::ip::address peer, const TcpServices& services)
    : socket_(std::move(socket)), peer_(std::move(peer)), timer_(socket_.get_executor()), services_(services) {}

TcpConnection::~TcpConnection() { services_.set.remove(this); }

// The first message (the connect) must be in whole within the first-request
// time of the accept; until then the connection may be closed to make room.
void TcpConnection::start() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] {
    self->armTimer(self->services_.limits.firstRequestTimeout);
    self->readLength();
  });
}

void TcpConnection::close() {
  closing_ = true;
  asio::post(socket_.get_executor(), [self = shared_from_this()] { self->shutdown(); });
}

void TcpConnection::shutdown() {
  error_code ignored;
  timer_.cancel();
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

// The timer closes the socket when it fires; every completed step re-arms it.
void TcpConnection::armTimer(std::chrono::milliseconds timeout) {
  timer_.expires_after(timeout);
  timer_.async_wait([self = shared_from_this()](error_code ec) {
    if (!ec) self->shutdown();
  });
}

// A connection that has logged in may stay quiet as long as it likes: its
// session lives as long as the connection, and keep-alive probes (set when it
// was accepted) reap a vanished peer. Before the first message the timer of
// start() runs on. A later message that has begun must arrive whole within
// the read time-out.
void TcpConnection::readLength() {
  if (closing_) return shutdown();
  if (session_) timer_.cancel();
  asio::async_read(socket_, asio::buffer(length_), [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shutdown();
    const auto length = tcp_protocol::decodeLength(self->length_);
    if (length > self->services_.limits.maxBodyBytes) {
      return self->reply(tcp_protocol::errorReply("Message larger than the server accepts"), true);
    }
    self->readPayload(length);
  });
}

void TcpConnection::readPayload(std::uint32_t length) {
  if (begun()) armTimer(services_.limits.readTimeout);
  payload_.resize(length);
  asio::async_read(socket_, asio::buffer(payload_), [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shutdown();
    self->timer_.cancel();
    if (!self->beginRequest()) return self->shutdown();
    self->handle(std::move(self->payload_));
  });
}

void TcpConnection::handle(std::string payload) {
  tcp_protocol::ClientMessage message;
  try {
    message = tcp_protocol::parseClientMessage(payload, services_.limits.maxJsonDepth);
  } catch (const std::exception& e) {
    return reply(tcp_protocol::errorReply(errorMessage(e)), !session_);
  }

  if (auto* connect = std::get_if<tcp_protocol::ConnectMessage>(&message)) {
    if (session_) return reply(tcp_protocol::errorReply("Already connected"), false);
    if (!services_.logins.admits(peer_, connect->user, connect->password)) {
      return reply(tcp_protocol::errorReply(protocol::kAuthenticationFailedMessage), true);
    }
    // A caller who logged in is never closed to make room for others.
    if (!trust()) return shutdown();
    session_ = std::make_shared<Session>(newSessionId());
    return reply(tcp_protocol::connectedReply(session_->id()), false);
  }
  if (!session_) return reply(tcp_protocol::errorReply("Connect before any command"), true);

  if (auto* prepare = std::get_if<tcp_protocol::PrepareMessage>(&message)) {
    try {
      const auto [serverClass, method] = methodNamed(services_.registry, prepare->text);
      return reply(tcp_protocol::parametersReply(serverClass->methods[method]), false);
    } catch (const std::exception& e) {
      return reply(tcp_protocol::errorReply(errorMessage(e)), false);
    }
  }
  execute(std::move(std::get<tcp_protocol::ExecuteMessage>(message)));
}

void TcpConnection::execute(tcp_protocol::ExecuteMessage message) {
  const ServerClass* serverClass = nullptr;
  std::size_t method = 0;
  try {
    std::tie(serverClass, method) = methodNamed(services_.registry, message.text);
    const auto& info = serverClass->methods[method];
    if (message.parameters.size() != info.parameters.size()) {
      throw Error(serverClass->name + "." + info.name + " expects " + std::to_string(info.parameters.size()) +
                  " parameter(s), got " + std::to_string(message.parameters.size()));
    }
  } catch (const std::exception& e) {
    return reply(tcp_protocol::errorReply(errorMessage(e)), false);
  }
  // A method that never waits runs here on the network thread; the others go
  // to the call pool. This connection's calls never overlap either way.
  if (!serverClass->methods[method].mayBlock) return reply(run(*serverClass, method, message.parameters), false);
  services_.calls.post([self = shared_from_this(), serverClass, method, parameters = std::move(message.parameters)] {
    if (self->closing_) return;
    asio::post(self->socket_.get_executor(), [self, answer = self->run(*serverClass, method, parameters)]() mutable {
      self->reply(std::move(answer), false);
    });
  });
}

std::string TcpConnection::run(const ServerClass& serverClass, std::size_t method,
                               const std::vector<std::string>& parameters) {
  try {
    return tcp_protocol::resultReply(session_->call(serverClass, method, parameters));
  } catch (const std::exception& e) {
    return tcp_protocol::errorReply(errorMessage(e));
  } catch (...) {
    return tcp_protocol::errorReply("Unknown error");
  }
}

void TcpConnection::reply(std::string payload, bool thenClose) {
  if (closing_) return shutdown();
  outgoing_ = tcp_protocol::frame(payload);
  armTimer(services_.limits.readTimeout);
  asio::async_write(socket_, asio::buffer(outgoing_),
                    [self = shared_from_this(), thenClose](error_code ec, std::size_t) {
                      self->timer_.cancel();
                      if (ec || thenClose) return self->shutdown();
                      self->readLength();
                    });
}

}  // namespace korvo::platform::datasnap
