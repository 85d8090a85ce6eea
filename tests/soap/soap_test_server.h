#pragma once

// A SOAP service of our own on loopback for the web-service client tests: it
// records every request and answers each with what the test decided.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvo::soap::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string soapAction;
  std::string contentType;
  std::string body;
};

struct CannedAnswer {
  unsigned status = 200;
  std::string body;
};

class SoapTestServer {
 public:
  using Responder = std::function<CannedAnswer(const RecordedRequest&)>;

  SoapTestServer() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  ~SoapTestServer() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    // Wakes the blocking accept with a connection of our own.
    boost::system::error_code ignored;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket wake(io);
    wake.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }
  SoapTestServer(const SoapTestServer&) = delete;
  SoapTestServer& operator=(const SoapTestServer&) = delete;

  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  std::string url(const std::string& path = "/servicoweb.asmx") const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
  }

  void answer(Responder responder) {
    std::lock_guard guard(lock_);
    responder_ = std::move(responder);
  }
  // Answers every request with this SOAP body (status 200).
  void answerWith(const std::string& body) {
    answer([body](const RecordedRequest&) { return CannedAnswer{200, body}; });
  }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }

 private:
  void serve() {
    namespace http = boost::beast::http;
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      {
        std::lock_guard guard(lock_);
        if (stopping_) return;
      }
      if (error) continue;
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      if (error) continue;
      RecordedRequest recorded{std::string(request.method_string()), std::string(request.target()),
                               std::string(request["SOAPAction"]), std::string(request["Content-Type"]),
                               request.body()};
      Responder responder;
      {
        std::lock_guard guard(lock_);
        requests_.push_back(recorded);
        responder = responder_;
      }
      auto canned = responder ? responder(recorded) : CannedAnswer{404, "no answer set"};
      http::response<http::string_body> response{static_cast<http::status>(canned.status), 11};
      response.set(http::field::content_type, "text/xml; charset=utf-8");
      response.body() = canned.body;
      response.prepare_payload();
      http::write(socket, response, error);
      socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    }
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  mutable std::mutex lock_;
  bool stopping_ = false;
  Responder responder_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// A SOAP 1.1 response envelope around `inner` (the operation's response content).
inline std::string soapResponse(const std::string& operation, const std::string& inner,
                                const std::string& serviceNamespace = "http://servicoweb.test") {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soap:Body>)"
         "<" +
         operation + "Response xmlns=\"" + serviceNamespace + "\">" + inner + "</" + operation +
         "Response></soap:Body></soap:Envelope>";
}

inline std::string soapFault(const std::string& text) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault>)"
         "<faultcode>soap:Server</faultcode><faultstring>" +
         text +
         "</faultstring>"
         "</soap:Fault></soap:Body></soap:Envelope>";
}

}  // namespace korvo::soap::testing
