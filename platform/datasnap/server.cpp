#include "platform/datasnap/server.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <mutex>
#include <thread>

#include "platform/datasnap/admin_class.h"
#include "platform/datasnap/call_pool.h"
#include "platform/datasnap/http_connection.h"
#include "platform/datasnap/listener.h"
#include "platform/datasnap/peer_address.h"
#include "platform/datasnap/proxy_generator.h"
#include "platform/datasnap/rest_service.h"
#include "platform/datasnap/tcp_connection.h"
#include "platform/datasnap/web_root.h"
#include "platform/error.h"
#include "platform/tls/server_tls.h"

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
namespace {

std::size_t positive(const Settings& settings, std::string_view key) {
  const auto value = settings.integer(key);
  if (value <= 0) throw Error("Setting " + std::string(key) + " must be a positive number");
  return static_cast<std::size_t>(value);
}

std::chrono::milliseconds milliseconds(const Settings& settings, std::string_view key) {
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(positive(settings, key)));
}

std::uint16_t portSetting(const Settings& settings, std::string_view key) {
  const auto value = settings.integer(key);
  if (value < 0 || value > 65535) throw Error("Setting " + std::string(key) + " must be a port number");
  return static_cast<std::uint16_t>(value);
}

TransportLimits limitsFrom(const Settings& settings) {
  TransportLimits limits;
  limits.maxHeaderBytes = positive(settings, setting::kRemoteMaxHeaderBytes);
  limits.maxBodyBytes = positive(settings, setting::kRemoteMaxBodyBytes);
  limits.maxConnections = positive(settings, setting::kRemoteMaxConnections);
  limits.maxConnectionsPerAddress = positive(settings, setting::kRemoteMaxConnectionsPerAddress);
  limits.readTimeout = milliseconds(settings, setting::kRemoteReadTimeoutMs);
  limits.idleTimeout = milliseconds(settings, setting::kRemoteIdleTimeoutMs);
  limits.maxJsonDepth = positive(settings, setting::kJsonMaxDepth);
  limits.firstRequestTimeout = milliseconds(settings, setting::kRemoteFirstRequestTimeoutMs);
  return limits;
}

// Request bodies and answers of a few MiB come and go by the thousand. By
// default glibc raises its mmap threshold to the largest block freed so far,
// after which such blocks come from the arenas of the network and call
// threads and stay resident once freed. A fixed threshold keeps every block
// from 128 KiB up in its own mapping, which goes back to the system when it
// is freed; and a fixed trim threshold gives the top of each heap back too.
void returnLargeBlocksToTheSystem() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  });
}

// Network threads only move bytes; the call pool runs the methods.
std::size_t defaultNetworkThreads() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4); }

// Answers are written whole; do not let Nagle hold them back.
void noDelay(asio::ip::tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

// A TCP session lives as long as its connection, however quiet; keep-alive
// probes find the peers that vanished without closing (power loss, a cable)
// so their connection and session do not stay forever.
void keepAliveProbes(asio::ip::tcp::socket& socket, const TransportLimits& limits) {
  const int fd = socket.native_handle();
  const int on = 1;
  const auto idle = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(limits.keepAliveIdle).count());
  const auto interval =
      static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(limits.keepAliveInterval).count());
  const int count = limits.keepAliveProbes;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The text the per-address cap counts `peer` by; empty for a peer already gone.
std::string capKey(const asio::ip::address& peer) { return peer.is_unspecified() ? std::string() : peer.to_string(); }

// io_contexts each run by one thread: the hint lets Asio skip the locking
// that several threads running one context need.
std::vector<std::unique_ptr<asio::io_context>> singleThreadContexts(std::size_t count) {
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (std::size_t i = 0; i < count; ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
  return contexts;
}

LoginPenaltyRules loginRulesFrom(const Settings& settings) {
  LoginPenaltyRules rules;
  rules.failuresAllowed = static_cast<unsigned>(positive(settings, setting::kRemoteLoginFailures));
  rules.window = milliseconds(settings, setting::kRemoteLoginFailureWindowMs);
  rules.firstPenalty = milliseconds(settings, setting::kRemoteLoginPenaltyMs);
  rules.longestPenalty = milliseconds(settings, setting::kRemoteLoginPenaltyMaxMs);
  rules.maxSources = positive(settings, setting::kRemoteLoginSources);
  if (rules.longestPenalty < rules.firstPenalty) {
    throw Error("Setting " + std::string(setting::kRemoteLoginPenaltyMaxMs) + " must not be less than " +
                std::string(setting::kRemoteLoginPenaltyMs));
  }
  return rules;
}

}  // namespace

struct Server::Network {
  Network(Server& owner, std::size_t callThreads, LoginPenaltyRules loginRules)
      : server(owner),
        calls(callThreads),
        logins(owner.authentication_, loginRules,
               [&owner](std::string_view line) {
                 if (owner.loginReport_) owner.loginReport_(line);
               }),
        rest(owner.registry_, logins, owner.sessions_, *owner.files_, RestContexts{}, owner.limits_.maxJsonDepth,
             &owner.operatorEndpoints_),
        tcpServices{owner.registry_, logins, calls, owner.limits_, owner.tcpConnections_},
        contexts(singleThreadContexts(owner.networkThreads_)) {}

  void acceptHttp(asio::ip::tcp::socket socket);
  void acceptTcp(asio::ip::tcp::socket socket);
  void scheduleSweep();
  // Where the next connection goes: the io_contexts in turn.
  asio::io_context& nextContext() { return *contexts[nextContextIndex++ % contexts.size()]; }
  asio::io_context& firstContext() { return *contexts.front(); }

  Server& server;
  CallPool calls;
  LoginGate logins;
  RestService rest;
  TcpServices tcpServices;
  // One io_context per network thread, run by that thread alone (hence the
  // concurrency hint): a connection is bound to one of them for its life, so
  // its handlers run one at a time without a strand, and the threads share
  // no scheduler lock. The listeners and the sweep run on the first.
  // Declared after what their handlers use, so that they go first.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::atomic<std::size_t> nextContextIndex{0};
  // Keep each context's run() going while it has no connection yet.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> running;
  std::optional<asio::steady_timer> sweepTimer;
  std::shared_ptr<Listener> tcpListener;
  std::shared_ptr<Listener> httpListener;
  std::vector<std::thread> threads;
};

Server::Server(const Settings& settings, std::vector<ServerClass> classes)
    : limits_(limitsFrom(settings)),
      listenAddress_(settings.text(setting::kRemoteListenAddress)),
      stopWait_(milliseconds(settings, setting::kRemoteStopWaitMs)),
      networkThreads_(defaultNetworkThreads()),
      tcpPort_(portSetting(settings, setting::kRemoteTcpPort)),
      authentication_(settings.text(setting::kRemoteUser), settings.text(setting::kRemotePassword)),
      tls_(tls::serverTlsFrom(settings)),
      sessions_(milliseconds(settings, setting::kRemoteSessionTimeoutMs),
                positive(settings, setting::kRemoteMaxSessions),
                milliseconds(settings, setting::kRemoteProbationTimeoutMs)),
      bodies_(positive(settings, setting::kRemoteBodyBudgetBytes)),
      httpConnections_(limits_.maxConnections, limits_.maxConnectionsPerAddress),
      tcpConnections_(limits_.maxConnections, limits_.maxConnectionsPerAddress) {
  const auto callThreads = positive(settings, setting::kRemoteCallThreads);
  returnLargeBlocksToTheSystem();
  registry_.add(makeAdminClass(metadata_));
  for (auto& serverClass : classes) registry_.add(std::move(serverClass));
  files_.emplace(webRootFrom(settings), generateJavaScriptProxy(metadata_));
  network_ = std::make_unique<Network>(*this, callThreads, loginRulesFrom(settings));
}

Server::~Server() {
  stop();
  network_->calls.join();
}

void Server::setHttpPort(std::uint16_t port) { httpPort_ = port; }

void Server::reloadTls() { tls_->reload(); }

tls::CertificateFacts Server::tlsCertificate() const { return tls_->facts(); }

void Server::setHostName(std::string hostName) { hostName_ = std::move(hostName); }

void Server::start() {
  if (running_) return;
  // Both ports are bound before anything runs: if the second is taken, the
  // first listener is released again and start() fails as a whole.
  auto& network = *network_;
  const auto next = [&network]() -> asio::io_context& { return network.nextContext(); };
  auto tcp = std::make_shared<Listener>(network.firstContext(), listenAddress_, tcpPort_, "TCP", next,
                                        [&network](asio::ip::tcp::socket s) { network.acceptTcp(std::move(s)); });
  auto http = std::make_shared<Listener>(network.firstContext(), listenAddress_, httpPort_, "HTTP", next,
                                         [&network](asio::ip::tcp::socket s) { network.acceptHttp(std::move(s)); });
  tcpPort_ = tcp->port();
  httpPort_ = http->port();
  network.tcpListener = std::move(tcp);
  network.httpListener = std::move(http);

  for (auto& context : network.contexts) {
    context->restart();
    network.running.push_back(asio::make_work_guard(*context));
  }
  // A probe left from before a stop proves nothing of the new threads.
  probeAnswered_ = probePosted_ * network.contexts.size();
  network.tcpListener->start();
  network.httpListener->start();
  network.sweepTimer.emplace(network.firstContext());
  network.scheduleSweep();
  network.threads.reserve(networkThreads_);
  for (auto& context : network.contexts) {
    network.threads.emplace_back([&io = *context] { io.run(); });
  }
  running_ = true;
}

void Server::stop() {
  if (!running_) return;
  auto& network = *network_;
  network.tcpListener->close();
  network.httpListener->close();
  httpConnections_.closeAll();
  tcpConnections_.closeAll();
  // Calls in progress keep their connection alive; wait for them, bounded.
  const auto deadline = std::chrono::steady_clock::now() + stopWait_;
  httpConnections_.waitUntilEmpty(deadline);
  tcpConnections_.waitUntilEmpty(deadline);

  network.running.clear();
  for (auto& context : network.contexts) context->stop();
  for (auto& thread : network.threads) thread.join();
  network.threads.clear();
  network.sweepTimer.reset();
  network.tcpListener.reset();
  network.httpListener.reset();
  sessions_.clear();
  running_ = false;
}

void Server::Network::acceptHttp(asio::ip::tcp::socket socket) {
  noDelay(socket);
  const auto peer = peerAddressOf(socket);
  const auto admit = [&](const auto& connection) {
    if (server.httpConnections_.tryAdd(connection, capKey(peer))) {
      connection->start();
    } else {
      server.httpRefused_.add();
    }
  };
  if (server.tls_) {
    admit(std::make_shared<HttpsConnection>(std::move(socket), peer, server.tls_->current(), rest, calls,
                                            server.limits_, server.bodies_, server.httpConnections_));
  } else {
    admit(std::make_shared<HttpConnection>(std::move(socket), peer, nullptr, rest, calls, server.limits_,
                                           server.bodies_, server.httpConnections_));
  }
}

void Server::Network::acceptTcp(asio::ip::tcp::socket socket) {
  noDelay(socket);
  keepAliveProbes(socket, server.limits_);
  const auto peer = peerAddressOf(socket);
  auto connection = std::make_shared<TcpConnection>(std::move(socket), peer, tcpServices);
  if (server.tcpConnections_.tryAdd(connection, capKey(peer))) {
    connection->start();
  } else {
    server.tcpRefused_.add();
  }
}

Server::Figures Server::figures() const {
  Figures figures;
  figures.httpConnections = httpConnections_.size();
  figures.tcpConnections = tcpConnections_.size();
  figures.httpConnectionsRefused = httpRefused_.value();
  figures.tcpConnectionsRefused = tcpRefused_.value();
  figures.httpConnectionsEvicted = httpConnections_.evicted();
  figures.tcpConnectionsEvicted = tcpConnections_.evicted();
  figures.sessions = sessions_.size();
  figures.bodyBytesHeld = bodies_.used();
  figures.bodyBudgetBytes = bodies_.limit();
  figures.calls = network_->calls.figures();
  figures.logins = network_->logins.figures();
  return figures;
}

Server::Progress Server::lookForProgress(std::chrono::milliseconds stuckAfter) {
  Progress progress;
  if (!running_) return progress;
  // Every network thread must run the probe: each serves connections of
  // its own, and one that is stuck leaves them all deaf.
  const auto threads = network_->contexts.size();
  progress.networkAnswers = probeAnswered_.load() == probePosted_ * threads;
  if (progress.networkAnswers) {
    ++probePosted_;
    for (auto& context : network_->contexts) asio::post(*context, [this] { ++probeAnswered_; });
  }
  progress.callsMove = network_->calls.stuckFor() < stuckAfter;
  return progress;
}

// Expired sessions are released even when nobody asks for them again.
void Server::Network::scheduleSweep() {
  const auto period = std::min<std::chrono::milliseconds>(server.sessions_.timeout(), std::chrono::seconds(30));
  sweepTimer->expires_after(period);
  sweepTimer->async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    calls.post([this] { server.sessions_.sweep(); });
    logins.reportWithheld();
    scheduleSweep();
  });
}

}  // namespace korvo::platform::datasnap
