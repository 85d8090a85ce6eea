#pragma once

// A loopback TCP proxy in front of a server, to take that server away from
// its clients and give it back without touching it: destroying the proxy
// refuses new connections and cuts every open one, as a server that went
// down would; a new proxy on the same port brings it back. stall() holds
// every byte in both directions (connections stay open, nothing arrives),
// as a server that hangs or a network that drops everything would.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvo::testing {

class TcpProxy {
 public:
  // Listens on 127.0.0.1:`port` (0: a port the system chooses) and forwards
  // every connection to `targetHost`:`targetPort`.
  TcpProxy(std::string targetHost, std::uint16_t targetPort, std::uint16_t port = 0);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  std::uint16_t port() const { return port_; }

  // While stalled, what either side sends is held, and goes on once resumed.
  void stall(bool stalled);

 private:
  void acceptLoop();
  void forward(int client);
  // Copies `from` to `to` until either side ends, then ends both.
  void pump(int from, int to);

  std::string targetHost_;
  std::uint16_t targetPort_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::mutex lock_;
  bool stopping_ = false;
  bool stalled_ = false;
  std::condition_variable resumed_;
  std::vector<int> sockets_;
  std::vector<std::thread> pumps_;
  std::thread acceptor_;
};

}  // namespace korvo::testing
