#include "tests/support/raw_server.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>
#include <vector>

namespace korvo::testing {

struct RawServer::Impl {
  explicit Impl(Behaviour b) : behaviour(std::move(b)), acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}

  void serve() {
    while (!stopping) {
      boost::system::error_code ec;
      Socket socket(io);
      acceptor.accept(socket, ec);
      if (ec || stopping) return;
      ++accepted;
      // Workers share one behaviour object and may call it at the same time, so state it captures
      // needs its own locking.
      workers.emplace_back([this, s = std::move(socket)]() mutable {
        behaviour(s);
        boost::system::error_code ignored;
        s.shutdown(Socket::shutdown_both, ignored);
      });
    }
  }

  Behaviour behaviour;
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor;
  std::atomic<bool> stopping{false};
  std::atomic<int> accepted{0};
  std::vector<std::thread> workers;
  std::thread thread;
};

RawServer::RawServer(Behaviour behaviour) : impl_(std::make_unique<Impl>(std::move(behaviour))) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

RawServer::~RawServer() {
  impl_->stopping = true;
  // A blocking accept does not return when its socket is closed from
  // another thread; a connection of our own wakes it.
  boost::system::error_code ignored;
  // The flag is set before this connection, so serve() returns without counting it.
  Socket wake(impl_->io);
  wake.connect(impl_->acceptor.local_endpoint(ignored), ignored);
  // Once this thread has ended, nothing adds to workers and the loop below can walk it.
  impl_->thread.join();
  impl_->acceptor.close(ignored);
  for (auto& worker : impl_->workers) worker.join();
}

std::uint16_t RawServer::port() const { return impl_->acceptor.local_endpoint().port(); }

int RawServer::accepted() const { return impl_->accepted; }

void RawServer::holdSilently(Socket& socket, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Non-blocking reads let the loop check its deadline about every 5 ms.
  socket.non_blocking(true);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    boost::system::error_code ec;
    socket.read_some(boost::asio::buffer(buffer), ec);
    if (ec && ec != boost::asio::error::would_block) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace korvo::testing
