#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/soap/soap_envelope.h"

namespace korvo::platform::soap {

// The HTTP side of a SOAP port: where requests go and how long each phase of
// an exchange may take. Bound either to an endpoint address (setUrl) or to a
// WSDL document whose service and port name the endpoint (setWsdlLocation,
// setService, setPort; the WSDL is fetched at the first call).
//
// Every call uses its own HTTP connection, so one HttpRio serves calls from
// several threads. HTTPS certificates and host names are always verified.
class HttpRio {
 public:
  using Milliseconds = std::chrono::milliseconds;

  HttpRio();

  void setUrl(std::string url);
  void setWsdlLocation(std::string location);
  void setService(std::string service);
  void setPort(std::string port);
  std::string url() const;
  std::string wsdlLocation() const;
  std::string service() const;
  std::string port() const;

  // The phases of one exchange. libcurl bounds the connection phase on its
  // own; sending and receiving are bounded together by their sum (added to
  // the connection time-out), and a peer that stops sending for the longer
  // of the two is dropped at once.
  void setSendTimeout(Milliseconds timeout);
  void setReceiveTimeout(Milliseconds timeout);
  void setConnectTimeout(Milliseconds timeout);
  // Larger answers are refused instead of filling memory.
  void setMaxResponseBytes(std::size_t bytes);

  // Posts `request` with `soapAction` and reads the answer of `operation`.
  // Transport failures, HTTP error statuses and SOAP faults raise korvo::Error.
  SoapResponse call(std::string_view soapAction, const SoapRequest& request, std::string_view operation);

  // The address calls are posted to: the URL, or the WSDL's address for the
  // chosen service and port (fetched once).
  std::string endpoint();

 private:
  struct Reply {
    long status = 0;
    std::string body;
  };
  Reply exchange(const std::string& address, const std::string* soapAction, const std::string* body) const;

  mutable std::mutex lock_;
  std::string url_;
  std::string wsdlLocation_;
  std::string service_;
  std::string port_;
  std::string wsdlEndpoint_;  // resolved from the WSDL
  Milliseconds sendTimeout_{60000};
  Milliseconds receiveTimeout_{60000};
  Milliseconds connectTimeout_{60000};
  std::size_t maxResponseBytes_ = 64u * 1024u * 1024u;
};

}  // namespace korvo::platform::soap
