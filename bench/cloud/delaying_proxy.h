#pragma once

// A wide-area network between a client and a server on loopback, for the
// benchmarks: a TCP proxy that delivers every chunk either side sends one
// fixed delay after it arrived, in order, in both directions, without
// limiting the bandwidth; a round trip costs twice the delay.
//
// A new connection also pays the round trip of TCP's handshake: the kernel
// completes a loopback connect at once, so the proxy holds what the client
// sends until one round trip after it accepted the connection (as a client
// on a real network sends its first byte once its connect returned), and
// only then connects to the target. Reusing a connection therefore saves
// that round trip here as it would on a real network.
//
// Counts the connections it accepted: with a connection per call, that is
// what the server side pays for. One thread runs every connection, so the
// proxy adds no thread per connection and keeps no finished one.

#include <chrono>
#include <cstdint>
#include <memory>

namespace korvo::bench {

class DelayingProxy {
 public:
  // Listens on 127.0.0.1 at a port the system chooses and forwards every
  // connection to 127.0.0.1:`targetPort` (0: none yet, see retarget) after
  // `oneWay` in each direction.
  DelayingProxy(std::chrono::microseconds oneWay, std::uint16_t targetPort);
  // Cuts every connection still open.
  ~DelayingProxy();
  DelayingProxy(const DelayingProxy&) = delete;
  DelayingProxy& operator=(const DelayingProxy&) = delete;

  std::uint16_t port() const;
  std::chrono::microseconds oneWay() const;
  std::chrono::microseconds roundTrip() const { return 2 * oneWay(); }

  // The delay of what is read from now on. A shorter one would let new
  // chunks overtake queued ones: change it only while nothing passes.
  void setOneWay(std::chrono::microseconds oneWay);

  // Connections accepted since the proxy started.
  std::uint64_t accepted() const;

  // The connections accepted from now on go to `targetPort`; those open stay
  // where they are. Without a target a connection is cut once its handshake
  // round trip has passed.
  void retarget(std::uint16_t targetPort);

 private:
  struct Network;  // Asio stays in delaying_proxy.cpp
  std::unique_ptr<Network> network_;
};

}  // namespace korvo::bench
