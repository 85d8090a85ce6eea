#pragma once

// A loopback TCP server for client tests that need a peer misbehaving at the
// byte level: it accepts connections on a free port and runs a scripted
// behaviour on each, on its own thread.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvo::testing {

class RawServer {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using Behaviour = std::function<void(Socket&)>;

  explicit RawServer(Behaviour behaviour)
      : behaviour_(std::move(behaviour)), acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stopping_ = true;
    // A blocking accept does not return when its socket is closed from
    // another thread; a connection of our own wakes it.
    boost::system::error_code ignored;
    Socket wake(io_);
    wake.connect(acceptor_.local_endpoint(ignored), ignored);
    thread_.join();
    acceptor_.close(ignored);
    for (auto& worker : workers_) worker.join();
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  int accepted() const { return accepted_; }

  // Reads until the peer closes or `limit` passes; for behaviours that hold
  // a connection open without answering.
  static void holdSilently(Socket& socket, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    socket.non_blocking(true);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
      boost::system::error_code ec;
      socket.read_some(boost::asio::buffer(buffer), ec);
      if (ec && ec != boost::asio::error::would_block) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  void serve() {
    while (!stopping_) {
      boost::system::error_code ec;
      Socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      ++accepted_;
      workers_.emplace_back([this, s = std::move(socket)]() mutable {
        behaviour_(s);
        boost::system::error_code ignored;
        s.shutdown(Socket::shutdown_both, ignored);
      });
    }
  }

  Behaviour behaviour_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::vector<std::thread> workers_;
  std::thread thread_;
};

}  // namespace korvo::testing
