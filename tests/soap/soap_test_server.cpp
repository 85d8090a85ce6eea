/*
 * Runs a small HTTP server on a thread of its own: it accepts a connection, reads one request,
 * records it, asks the current responder for the answer, writes that and shuts the connection
 * down. Connections are served one at a time, so a responder that blocks also delays the next
 * client and the destructor's join. The test thread and the server thread share the stop flag, the
 * responder and the request list, all guarded by `lock`.
 */
#include "tests/soap/soap_test_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <mutex>
#include <thread>

namespace korvo::soap::testing {

struct SoapTestServer::Impl {
  // Port 0 lets the system choose. The acceptor listens from here on, so a client may connect
  // before the thread runs.
  Impl() : acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}

  void serve() {
    namespace http = boost::beast::http;
    for (;;) {
      boost::asio::ip::tcp::socket socket(io);
      boost::system::error_code error;
      acceptor.accept(socket, error);
      {
        std::lock_guard guard(lock);
        if (stopping) return;
      }
      if (error) continue;
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      if (error) continue;
      RecordedRequest recorded{std::string(request.method_string()), std::string(request.target()),
                               std::string(request["SOAPAction"]), std::string(request["Content-Type"]),
                               request.body()};
      // Copied under the lock but called outside it, so a blocking responder does not stall
      // answer() or requests(). The request is recorded before the answer goes out, so a client
      // that has its answer finds it listed.
      Responder current;
      {
        std::lock_guard guard(lock);
        requests.push_back(recorded);
        current = responder;
      }
      auto canned = current ? current(recorded) : CannedAnswer{404, "no answer set"};
      http::response<http::string_body> response{static_cast<http::status>(canned.status), 11};
      response.set(http::field::content_type, "text/xml; charset=utf-8");
      response.body() = canned.body;
      response.prepare_payload();
      http::write(socket, response, error);
      socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    }
  }

  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor;
  std::mutex lock;
  bool stopping = false;
  Responder responder;
  std::vector<RecordedRequest> requests;
  std::thread thread;
};

SoapTestServer::SoapTestServer() : impl_(std::make_unique<Impl>()) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

SoapTestServer::~SoapTestServer() {
  {
    std::lock_guard guard(impl_->lock);
    // Set before the wake-up connection, or the thread would treat that as a request and keep
    // serving.
    impl_->stopping = true;
  }
  // Wakes the blocking accept with a connection of our own.
  boost::system::error_code ignored;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket wake(io);
  wake.connect(impl_->acceptor.local_endpoint(), ignored);
  impl_->thread.join();
}

unsigned short SoapTestServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void SoapTestServer::answer(Responder responder) {
  std::lock_guard guard(impl_->lock);
  impl_->responder = std::move(responder);
}

std::vector<RecordedRequest> SoapTestServer::requests() const {
  std::lock_guard guard(impl_->lock);
  return impl_->requests;
}

}  // namespace korvo::soap::testing
