#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "cloud/cloud_connection_options.h"
#include "cloud/cloud_link.h"

namespace korvo::cloud {

// The connections kept open to the cloud document servers between calls, so
// that a call pays neither a TCP nor a TLS handshake, nor a login, nor the
// end of a session. One pool serves one set of options (transport, user,
// TLS); its connections are told apart by server (CloudServer).
//
// Each connection carries one call at a time: take() hands it to the call,
// giveBack() ends the call's use. At most options.poolSize connections are
// open to one server at once, in use or idle; a call that finds them all in
// use waits for one to come back, within options.timeout. A connection left
// idle for options.idleTimeout is retired by the pool's own thread (started
// with the first connection, so that a pool that makes none costs no
// thread): its server session ended, its socket closed. The most recently
// used idle connection is taken first, so that the rest age out when calls
// are few.
//
// Thread-safe. Owned (shared) by the connection components that borrow from
// it, so it outlives every connection it handed out; its destructor retires
// the idle ones, and when a server does not answer the end of one session the
// rest of that server's are closed without asking; all within a second, so
// that a cloud that went dark does not hold up the service's stop.
class CloudLinkPool {
 public:
  struct Figures {
    std::size_t open = 0;  // connections kept now, in use or idle
    std::size_t idle = 0;
    std::uint64_t made = 0;         // connections made for a call that found none kept
    std::uint64_t reused = 0;       // calls that took a kept connection
    std::uint64_t connections = 0;  // TCP connections made, a kept one's replacements included
    std::uint64_t resent = 0;       // requests sent again on a new connection
  };

  // Throws korvo::Error when options.poolSize is 0: such a pool could hand
  // out nothing (a factory keeps no pool then).
  explicit CloudLinkPool(CloudConnectionOptions options);
  ~CloudLinkPool();
  CloudLinkPool(const CloudLinkPool&) = delete;
  CloudLinkPool& operator=(const CloudLinkPool&) = delete;

  // A connection to `server` for one call: a kept one, or a new one (whose
  // failure to connect throws as CloudLink's constructor does). Throws
  // korvo::Error when none comes free within the time-out.
  std::unique_ptr<CloudLink> take(const CloudServer& server);
  // Ends a call's use of `link`, which the pool keeps for the next call.
  void giveBack(std::unique_ptr<CloudLink> link) noexcept;

  Figures figures() const;
  const CloudConnectionOptions& options() const { return options_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::unique_ptr<CloudLink> link;
    Clock::time_point since;
  };
  struct PerServer {
    std::size_t open = 0;
    std::deque<Idle> idle;    // oldest first
    std::size_t waiting = 0;  // calls in take() that hold this entry
  };

  void reap(const std::stop_token& stop);
  // Ends the sessions of `links` and closes them, outside the lock; by
  // `deadline` when given, closing without ending those left when it passed.
  void retire(std::vector<std::unique_ptr<CloudLink>> links,
              std::optional<Clock::time_point> deadline = std::nullopt) const noexcept;
  // Forgets a server with nothing open and no call waiting (under mutex_).
  void forgetIfUnused(std::map<CloudServer, PerServer>::iterator server);

  const CloudConnectionOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable linkFreed_;        // for take(): a connection came back or closed
  std::condition_variable_any reaperWakes_;  // for reap(): a connection went idle
  std::map<CloudServer, PerServer> servers_;
  std::uint64_t made_ = 0;
  std::uint64_t reused_ = 0;
  std::uint64_t connections_ = 0;
  std::uint64_t resent_ = 0;
  std::uint64_t returns_ = 0;  // giveBack() calls, for the reaper to notice
  std::jthread reaper_;        // started by the first take() that makes a connection
};

}  // namespace korvo::cloud
