#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/datasnap/authentication_manager.h"
#include "platform/datasnap/body_budget.h"
#include "platform/datasnap/call_pool_figures.h"
#include "platform/datasnap/class_registry.h"
#include "platform/datasnap/connection_set.h"
#include "platform/datasnap/file_dispatcher.h"
#include "platform/datasnap/login_gate.h"
#include "platform/datasnap/metadata_provider.h"
#include "platform/datasnap/operator_endpoints.h"
#include "platform/datasnap/session_manager.h"
#include "platform/datasnap/transport_limits.h"
#include "platform/metrics/metrics.h"
#include "platform/settings.h"

namespace korvo::platform::tls {
class ServerTls;
struct CertificateFacts;
}  // namespace korvo::platform::tls

namespace korvo::platform::datasnap {

// The remote-method server: the published classes (plus DSAdmin), the
// authentication manager, the HTTP service with its sessions and file
// dispatcher, and the TCP transport, on one pool of network threads and one
// pool of call threads.
//
// start() binds the TCP port setting and the HTTP port (throws korvo::Error
// with the system's message when either is taken; nothing stays open then).
// stop() closes both listeners and every connection, waits a bounded time for
// calls in progress, and ends the HTTP sessions; a later start() binds the
// same ports again at once (a port given as 0 is bound to the port the
// system chose the first time). Control operations are for one thread (the
// service's); running() and the port queries may be asked from any thread.
//
// With `remote.tls_certificate` and `remote.tls_private_key` set, the HTTP
// port speaks HTTPS only; the construction reads the pair and throws
// korvo::Error when it cannot be used (see tls::ServerTls).
class Server {
 public:
  Server(const Settings& settings, std::vector<ServerClass> classes);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void setHttpPort(std::uint16_t port);
  void setHostName(std::string hostName);
  const std::string& hostName() const { return hostName_; }

  void start();
  void stop();
  bool running() const { return running_; }

  // The bound ports while running; otherwise the ports the next start binds.
  std::uint16_t tcpPort() const { return tcpPort_; }
  std::uint16_t httpPort() const { return httpPort_; }

  // Whether the HTTP port speaks HTTPS.
  bool httpsEnabled() const { return tls_ != nullptr; }
  // Reads the certificate and key again for the connections that follow;
  // those already open keep theirs. Throws korvo::Error with the reason
  // when the new pair cannot be used, and the pair in use stays. Requires
  // httpsEnabled(); from the control thread.
  void reloadTls();
  // The certificate in use; requires httpsEnabled().
  tls::CertificateFacts tlsCertificate() const;

  std::size_t httpSessionCount() const { return sessions_.size(); }
  std::size_t connectionCount() const { return httpConnections_.size() + tcpConnections_.size(); }

  // The operator's /health and /metrics; set before start().
  void setOperatorEndpoints(OperatorEndpoints endpoints) { operatorEndpoints_ = std::move(endpoints); }
  // Where lines on refused logins go (the service's journal); set before
  // start(). Called on a network thread: it must not block.
  void setLoginReport(LoginGate::Report report) { loginReport_ = std::move(report); }

  // What the transports hold now, for the operator's scrape; from any thread.
  struct Figures {
    std::size_t httpConnections = 0;
    std::size_t tcpConnections = 0;
    std::uint64_t httpConnectionsRefused = 0;  // at a connection cap
    std::uint64_t tcpConnectionsRefused = 0;
    std::uint64_t httpConnectionsEvicted = 0;  // closed to make room at a cap
    std::uint64_t tcpConnectionsEvicted = 0;
    std::size_t sessions = 0;
    std::size_t bodyBytesHeld = 0;
    std::size_t bodyBudgetBytes = 0;
    CallPoolFigures calls;
    LoginFigures logins;
  };
  Figures figures() const;

  // Whether the server moved since the last look, for the service manager's
  // watchdog: its network threads ran the probe the last look posted (each
  // look posts the next), and its call pool had a free thread or finished a
  // call within `stuckAfter` (CallPool::stuckFor: a pool whose every thread
  // has held one call that long is wedged; a busy pool that keeps finishing
  // calls is not).
  // A server that is not running has nothing to look at and counts as moving.
  // For the service's control thread.
  struct Progress {
    bool networkAnswers = true;
    bool callsMove = true;
  };
  Progress lookForProgress(std::chrono::milliseconds stuckAfter);

  std::size_t networkThreadCount() const { return networkThreads_; }

  static constexpr std::uint16_t kDefaultHttpPort = 8080;

 private:
  // The Asio side: the call pool, the network threads and what they run
  // (listeners, connections, the session sweep). Kept out of this header,
  // which the service and many tests include, so that only server.cpp
  // compiles Asio and Beast for it.
  struct Network;

  TransportLimits limits_;
  std::string listenAddress_;
  std::chrono::milliseconds stopWait_;
  std::size_t networkThreads_;
  std::string hostName_;
  std::atomic<std::uint16_t> tcpPort_;
  std::atomic<std::uint16_t> httpPort_{kDefaultHttpPort};
  std::atomic<bool> running_{false};

  // Watchdog probes: the number posted (control thread only), and of the
  // answers of the network threads, one per thread for each probe.
  std::uint64_t probePosted_ = 0;
  std::atomic<std::uint64_t> probeAnswered_{0};
  metrics::Counter httpRefused_;
  metrics::Counter tcpRefused_;

  OperatorEndpoints operatorEndpoints_;
  LoginGate::Report loginReport_;
  ClassRegistry registry_;
  MetadataProvider metadata_{registry_};
  AuthenticationManager authentication_;
  std::unique_ptr<tls::ServerTls> tls_;
  SessionManager sessions_;
  BodyBudget bodies_;
  std::optional<FileDispatcher> files_;
  ConnectionSet httpConnections_;
  ConnectionSet tcpConnections_;

  // Declared last so that it goes first: handlers still queued when the
  // server is destroyed release their connections while the rest lives.
  std::unique_ptr<Network> network_;
};

}  // namespace korvo::platform::datasnap
