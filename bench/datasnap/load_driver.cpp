// Asynchronous load client for the remote-method server.
//   korvo_datasnap_load http|tcp PORT CONNECTIONS REQUESTS SERVER_PID
// Opens CONNECTIONS keep-alive connections; each logs in once (HTTP: Basic
// credentials, then its own session header; TCP: connect) and calls
// TIntegrador.korvo until REQUESTS calls are done in all. Prints the request
// rate, the errors, and the server's resident memory after the first ten
// thousand requests and at the end, and (with at least ten thousand requests)
//   RESULT memory-end-vs-10k:http|tcp <resident memory at the end / after 10,000>
// With many connections the first figure still holds their warm-up; with at
// least a hundred thousand requests, also
//   RESULT memory-end-vs-100k:http|tcp <resident memory at the end / after 100,000>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/datasnap/authentication_manager.h"
#include "platform/datasnap/tcp_codec.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace tcp_protocol = korvo::platform::datasnap::tcp_protocol;
using asio::ip::tcp;

namespace {

struct Totals {
  long long target = 0;
  long long started = 0;
  long long done = 0;
  long long errors = 0;
  long long rssAfterFirst = -1;
  long long rssAfterWarmUp = -1;
  int serverPid = 0;
};

long long residentKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

void countDone(Totals& totals, bool ok) {
  ++totals.done;
  if (!ok) ++totals.errors;
  if (totals.done == 10000) totals.rssAfterFirst = residentKilobytes(totals.serverPid);
  if (totals.done == 100000) totals.rssAfterWarmUp = residentKilobytes(totals.serverPid);
  if (totals.done % 100000 == 0) {
    std::fprintf(stderr, "  after %lld: rss %lldkB\n", totals.done, residentKilobytes(totals.serverPid));
  }
}

// One keep-alive connection of either protocol, which takes requests from the
// totals until the target is reached; `Client` goes on from connected().
template <typename Client>
class LoadConnection : public std::enable_shared_from_this<Client> {
 public:
  void start() {
    socket_.async_connect(endpoint_, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return self->fail();
      self->connected();
    });
  }

 protected:
  LoadConnection(asio::io_context& io, tcp::endpoint endpoint, Totals& totals)
      : socket_(io), endpoint_(endpoint), totals_(totals) {}

  // Whether another request is due, counted as started when it is.
  bool claimRequest() {
    if (totals_.started >= totals_.target) return false;
    ++totals_.started;
    return true;
  }
  void fail() {
    countDone(totals_, false);
    std::fprintf(stderr, "connection failed\n");
  }

  tcp::socket socket_;
  tcp::endpoint endpoint_;
  Totals& totals_;
};

class HttpClient : public LoadConnection<HttpClient> {
 public:
  HttpClient(asio::io_context& io, tcp::endpoint endpoint, Totals& totals) : LoadConnection(io, endpoint, totals) {}

 private:
  friend LoadConnection<HttpClient>;

  void connected() { next(); }
  void next() {
    if (!claimRequest()) return;
    request_ = {http::verb::get, "/datasnap/rest/TIntegrador/korvo/", 11};
    request_.set(http::field::host, "127.0.0.1");
    if (session_.empty()) {
      request_.set(http::field::authorization, "Basic " + korvo::encodeBase64("korvo:qelun7362="));
    } else {
      request_.set(http::field::pragma, "dssession=" + session_);
    }
    http::async_write(socket_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->fail();
      self->response_ = {};
      http::async_read(self->socket_, self->buffer_, self->response_, [self](beast::error_code readError, std::size_t) {
        if (readError) return self->fail();
        const bool ok = self->response_.result() == http::status::ok;
        if (self->session_.empty()) {
          std::string pragma(self->response_[http::field::pragma]);
          const auto start = pragma.find("dssession=");
          if (start != std::string::npos) {
            self->session_ = pragma.substr(start + 10, pragma.find(',', start) - start - 10);
          }
        }
        countDone(self->totals_, ok);
        self->next();
      });
    });
  }

  beast::flat_buffer buffer_;
  http::request<http::empty_body> request_;
  http::response<http::string_body> response_;
  std::string session_;
};

class TcpClient : public LoadConnection<TcpClient> {
 public:
  TcpClient(asio::io_context& io, tcp::endpoint endpoint, Totals& totals) : LoadConnection(io, endpoint, totals) {}

 private:
  friend LoadConnection<TcpClient>;

  void connected() { send(tcp_protocol::connectMessage("korvo", "qelun7362="), false); }
  void next() {
    if (!claimRequest()) return;
    send(tcp_protocol::executeMessage("TIntegrador.korvo", {}), true);
  }
  void send(const std::string& payload, bool counted) {
    outgoing_ = tcp_protocol::frame(payload);
    asio::async_write(
        socket_, asio::buffer(outgoing_), [self = shared_from_this(), counted](beast::error_code ec, std::size_t) {
          if (ec) return self->fail();
          asio::async_read(self->socket_, asio::buffer(self->length_),
                           [self, counted](beast::error_code readError, std::size_t) {
                             if (readError) return self->fail();
                             self->reply_.resize(tcp_protocol::decodeLength(self->length_));
                             asio::async_read(self->socket_, asio::buffer(self->reply_),
                                              [self, counted](beast::error_code e, std::size_t) {
                                                if (e) return self->fail();
                                                const bool ok = !tcp_protocol::parseReply(self->reply_).isError;
                                                if (counted) countDone(self->totals_, ok);
                                                self->next();
                                              });
                           });
        });
  }

  std::string outgoing_;
  std::array<unsigned char, tcp_protocol::kLengthBytes> length_{};
  std::string reply_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s http|tcp PORT CONNECTIONS REQUESTS SERVER_PID\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(argv[2]))};
  const int connections = std::stoi(argv[3]);
  Totals totals;
  totals.target = std::stoll(argv[4]);
  totals.serverPid = std::stoi(argv[5]);

  asio::io_context io;
  for (int i = 0; i < connections; ++i) {
    if (mode == "http") {
      std::make_shared<HttpClient>(io, endpoint, totals)->start();
    } else {
      std::make_shared<TcpClient>(io, endpoint, totals)->start();
    }
  }
  const auto began = std::chrono::steady_clock::now();
  io.run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const long long rssEnd = residentKilobytes(totals.serverPid);
  std::printf(
      "%s connections=%d requests=%lld errors=%lld seconds=%.1f rate=%.0f/s rss_after_10k=%lldkB "
      "rss_end=%lldkB growth=%.1f%%\n",
      mode.c_str(), connections, totals.done, totals.errors, seconds, static_cast<double>(totals.done) / seconds,
      totals.rssAfterFirst, rssEnd,
      totals.rssAfterFirst > 0
          ? 100.0 * static_cast<double>(rssEnd - totals.rssAfterFirst) / static_cast<double>(totals.rssAfterFirst)
          : 0.0);
  if (totals.rssAfterFirst > 0 && rssEnd > 0) {
    std::printf("RESULT memory-end-vs-10k:%s %.4g\n", mode.c_str(),
                static_cast<double>(rssEnd) / static_cast<double>(totals.rssAfterFirst));
  }
  if (totals.rssAfterWarmUp > 0 && rssEnd > 0) {
    std::printf("RESULT memory-end-vs-100k:%s %.4g\n", mode.c_str(),
                static_cast<double>(rssEnd) / static_cast<double>(totals.rssAfterWarmUp));
  }
  return totals.errors == 0 ? 0 : 1;
}
