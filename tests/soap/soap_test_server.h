#pragma once

// A SOAP service of our own on loopback for the web-service client tests: it
// records every request and answers each with what the test decided. Its
// Boost.Asio and Beast bodies live in soap_test_server.cpp.

#include <functional>
#include <memory>
#include <string>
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

  SoapTestServer();
  ~SoapTestServer();
  SoapTestServer(const SoapTestServer&) = delete;
  SoapTestServer& operator=(const SoapTestServer&) = delete;

  unsigned short port() const;
  std::string url(const std::string& path = "/servicoweb.asmx") const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
  }

  void answer(Responder responder);
  // Answers every request with this SOAP body (status 200).
  void answerWith(const std::string& body) {
    answer([body](const RecordedRequest&) { return CannedAnswer{200, body}; });
  }
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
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
