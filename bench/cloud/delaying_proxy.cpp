#include "bench/cloud/delaying_proxy.h"

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace korvo::bench {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using OneWay = std::atomic<std::chrono::microseconds>;

// One proxied connection. Each pending operation holds it: it ends, and
// closes its sockets, once neither direction has anything left to do.
class Link : public std::enable_shared_from_this<Link> {
 public:
  // `oneWay` outlives the link.
  Link(tcp::socket client, const OneWay& oneWay)
      : client_(std::move(client)),
        server_(client_.get_executor()),
        oneWay_(oneWay),
        setUp_(client_.get_executor()),
        upstream_(client_, server_),
        downstream_(server_, client_) {}

  // Waits one round trip, the handshake's, before anything may pass.
  void start(const tcp::endpoint& target) {
    setUp_.expires_after(2 * oneWay_.load());
    setUp_.async_wait([self = shared_from_this(), target](ErrorCode ec) {
      if (ec) return;
      self->server_.async_connect(target, [self](ErrorCode connected) {
        if (connected) {
          self->cut();
          return;
        }
        ErrorCode ignored;
        self->server_.set_option(tcp::no_delay(true), ignored);
        self->read(self->upstream_);
        self->read(self->downstream_);
      });
    });
  }

 private:
  struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;  // empty: the sender ended its side
  };

  // What `from` sends, `to` receives one way later; chunks are kept in the
  // order read, and reading goes on while earlier ones wait, so the delay
  // adds latency and no limit on bandwidth.
  struct Pipe {
    Pipe(tcp::socket& source, tcp::socket& sink) : from(source), to(sink), timer(source.get_executor()) {}
    tcp::socket& from;
    tcp::socket& to;
    asio::steady_timer timer;
    std::deque<Chunk> queue;
    std::array<char, 16384> buffer{};
    bool delivering = false;
  };

  void read(Pipe& pipe) {
    pipe.from.async_read_some(asio::buffer(pipe.buffer),
                              [self = shared_from_this(), &pipe](ErrorCode ec, std::size_t got) {
                                // A reset or a cut: what is still queued would arrive after a gap
                                // that a real connection could not have, so nothing more goes.
                                if (ec && ec != asio::error::eof) {
                                  self->cut();
                                  return;
                                }
                                Chunk chunk{Clock::now() + self->oneWay_.load(), {}};
                                if (!ec) chunk.bytes.assign(pipe.buffer.data(), pipe.buffer.data() + got);
                                pipe.queue.push_back(std::move(chunk));
                                if (!pipe.delivering) self->deliver(pipe);
                                if (!ec) self->read(pipe);
                              });
  }

  void deliver(Pipe& pipe) {
    if (pipe.queue.empty()) {
      pipe.delivering = false;
      return;
    }
    pipe.delivering = true;
    pipe.timer.expires_at(pipe.queue.front().due);
    pipe.timer.async_wait([self = shared_from_this(), &pipe](ErrorCode ec) {
      if (ec) return;
      if (pipe.queue.front().bytes.empty()) {
        // The end of the sender's side arrives in its turn, after its bytes.
        ErrorCode ignored;
        pipe.to.shutdown(tcp::socket::shutdown_send, ignored);
        pipe.queue.clear();
        pipe.delivering = false;
        return;
      }
      asio::async_write(pipe.to, asio::buffer(pipe.queue.front().bytes), [self, &pipe](ErrorCode written, std::size_t) {
        if (written) {
          self->cut();
          return;
        }
        pipe.queue.pop_front();
        self->deliver(pipe);
      });
    });
  }

  // Ends both sides at once, as a failing network does; every pending
  // operation then ends and releases the link.
  void cut() {
    ErrorCode ignored;
    client_.close(ignored);
    server_.close(ignored);
    setUp_.cancel();
    upstream_.timer.cancel();
    downstream_.timer.cancel();
  }

  tcp::socket client_;
  tcp::socket server_;
  const OneWay& oneWay_;
  asio::steady_timer setUp_;
  Pipe upstream_;
  Pipe downstream_;
};

}  // namespace

struct DelayingProxy::Network {
  Network(std::chrono::microseconds delay, std::uint16_t targetPort) : oneWay(delay), target(targetPort) {
    const tcp::endpoint here(asio::ip::address_v4::loopback(), 0);
    acceptor.open(here.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(here);
    acceptor.listen(asio::socket_base::max_listen_connections);
    port = acceptor.local_endpoint().port();
    accept();
    thread = std::thread([this] { io.run(); });
  }

  void accept() {
    acceptor.async_accept([this](ErrorCode ec, tcp::socket client) {
      if (ec) {
        // Out of descriptors or shut down: the benchmark's calls fail and
        // say so; retrying here would only spin.
        if (ec != asio::error::operation_aborted)
          std::fprintf(stderr, "delaying proxy: accept: %s\n", ec.message().c_str());
        return;
      }
      ++accepted;
      ErrorCode ignored;
      client.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Link>(std::move(client), oneWay)
          ->start(tcp::endpoint(asio::ip::address_v4::loopback(), target.load()));
      accept();
    });
  }

  // Declared before the io_context, whose pending operations hold the links
  // that refer to it.
  OneWay oneWay;
  std::atomic<std::uint16_t> target;
  std::atomic<std::uint64_t> accepted{0};
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::thread thread;
};

DelayingProxy::DelayingProxy(std::chrono::microseconds oneWay, std::uint16_t targetPort)
    : network_(std::make_unique<Network>(oneWay, targetPort)) {}

// Stopping the loop leaves every link's pending operations unrun; the
// io_context destroys them with the network, and with them the links and
// their sockets.
DelayingProxy::~DelayingProxy() {
  network_->io.stop();
  network_->thread.join();
}

std::uint16_t DelayingProxy::port() const { return network_->port; }

std::chrono::microseconds DelayingProxy::oneWay() const { return network_->oneWay.load(); }

void DelayingProxy::setOneWay(std::chrono::microseconds oneWay) { network_->oneWay = oneWay; }

std::uint64_t DelayingProxy::accepted() const { return network_->accepted.load(); }

void DelayingProxy::retarget(std::uint16_t targetPort) { network_->target = targetPort; }

}  // namespace korvo::bench
