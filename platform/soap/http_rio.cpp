#include "platform/soap/http_rio.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "platform/error.h"

namespace korvo::platform::soap {
namespace {

// libcurl wants one global initialisation before any thread uses it.
void initialiseCurl() {
  static const bool initialised = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw Error("Não foi possível iniciar a biblioteca HTTP");
    return true;
  }();
  (void)initialised;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<Sink*>(context);
  auto bytes = size * count;
  if (sink->body->size() + bytes > sink->limit) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with a write error
  }
  sink->body->append(data, bytes);
  return bytes;
}

template <class Value>
void option(CURL* handle, CURLoption name, Value value) {
  if (auto code = curl_easy_setopt(handle, name, value); code != CURLE_OK) throw Error(curl_easy_strerror(code));
}

}  // namespace

HttpRio::HttpRio() { initialiseCurl(); }

void HttpRio::setUrl(std::string url) {
  std::lock_guard guard(lock_);
  url_ = std::move(url);
}
void HttpRio::setWsdlLocation(std::string location) {
  std::lock_guard guard(lock_);
  wsdlLocation_ = std::move(location);
  wsdlEndpoint_.clear();
}
void HttpRio::setService(std::string service) {
  std::lock_guard guard(lock_);
  service_ = std::move(service);
  wsdlEndpoint_.clear();
}
void HttpRio::setPort(std::string port) {
  std::lock_guard guard(lock_);
  port_ = std::move(port);
  wsdlEndpoint_.clear();
}
std::string HttpRio::url() const {
  std::lock_guard guard(lock_);
  return url_;
}
std::string HttpRio::wsdlLocation() const {
  std::lock_guard guard(lock_);
  return wsdlLocation_;
}
std::string HttpRio::service() const {
  std::lock_guard guard(lock_);
  return service_;
}
std::string HttpRio::port() const {
  std::lock_guard guard(lock_);
  return port_;
}
void HttpRio::setSendTimeout(Milliseconds timeout) {
  std::lock_guard guard(lock_);
  sendTimeout_ = timeout;
}
void HttpRio::setReceiveTimeout(Milliseconds timeout) {
  std::lock_guard guard(lock_);
  receiveTimeout_ = timeout;
}
void HttpRio::setConnectTimeout(Milliseconds timeout) {
  std::lock_guard guard(lock_);
  connectTimeout_ = timeout;
}
void HttpRio::setMaxResponseBytes(std::size_t bytes) {
  std::lock_guard guard(lock_);
  maxResponseBytes_ = bytes;
}

std::string HttpRio::endpoint() {
  std::string location;
  std::string service;
  std::string port;
  {
    std::lock_guard guard(lock_);
    if (wsdlLocation_.empty()) {
      if (url_.empty()) throw Error("O endereço do serviço web não foi informado");
      return url_;
    }
    if (!wsdlEndpoint_.empty()) return wsdlEndpoint_;
    location = wsdlLocation_;
    service = service_;
    port = port_;
  }
  auto reply = exchange(location, nullptr, nullptr);
  if (reply.status != 200) {
    throw Error("O WSDL do serviço web respondeu com o status HTTP " + std::to_string(reply.status));
  }
  pugi::xml_document wsdl;
  if (!wsdl.load_buffer(reply.body.data(), reply.body.size())) throw Error("O WSDL do serviço web não é XML válido");
  // definitions/service[@name]/port[@name]/address[@location], of SOAP 1.1.
  std::string address;
  for (auto s = wsdl.document_element().first_child(); s && address.empty(); s = s.next_sibling()) {
    if (localName(s) != "service" || service != s.attribute("name").value()) continue;
    for (auto p = s.first_child(); p && address.empty(); p = p.next_sibling()) {
      if (localName(p) != "port" || port != p.attribute("name").value()) continue;
      address = childElement(p, "address").attribute("location").value();
    }
  }
  if (address.empty()) {
    throw Error("O WSDL do serviço web não tem o endereço do serviço " + service + " e porta " + port);
  }
  std::lock_guard guard(lock_);
  wsdlEndpoint_ = address;
  return address;
}

SoapResponse HttpRio::call(std::string_view soapAction, const SoapRequest& request, std::string_view operation) {
  auto address = endpoint();
  // SOAP 1.1 sends the action as a quoted string.
  std::string action = "SOAPAction: \"" + std::string(soapAction) + "\"";
  auto body = request.text();
  auto reply = exchange(address, &action, &body);
  // A fault comes with status 500; any other answer besides 200 is a transport error.
  if (reply.status != 200) {
    if (auto fault = SoapResponse::faultString(reply.body)) throw Error(*fault);
    throw Error("O serviço web respondeu com o status HTTP " + std::to_string(reply.status));
  }
  return SoapResponse::read(reply.body, operation);
}

HttpRio::Reply HttpRio::exchange(const std::string& address, const std::string* soapAction,
                                 const std::string* body) const {
  Milliseconds send;
  Milliseconds receive;
  Milliseconds connect;
  std::size_t limit;
  {
    std::lock_guard guard(lock_);
    send = sendTimeout_;
    receive = receiveTimeout_;
    connect = connectTimeout_;
    limit = maxResponseBytes_;
  }
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) throw Error("Não foi possível criar a conexão HTTP");
  auto* h = handle.get();

  Reply reply;
  Sink sink{&reply.body, limit};
  char errorText[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&headers](const std::string& line) {
    auto* list = curl_slist_append(headers.get(), line.c_str());
    if (!list) throw Error("Sem memória para o cabeçalho HTTP");
    (void)headers.release();
    headers.reset(list);
  };

  option(h, CURLOPT_URL, address.c_str());
  option(h, CURLOPT_PROTOCOLS_STR, "http,https");
  option(h, CURLOPT_SSL_VERIFYPEER, 1L);
  option(h, CURLOPT_SSL_VERIFYHOST, 2L);
  option(h, CURLOPT_NOSIGNAL, 1L);
  option(h, CURLOPT_FOLLOWLOCATION, 0L);
  option(h, CURLOPT_ERRORBUFFER, errorText);
  option(h, CURLOPT_WRITEFUNCTION, &collect);
  option(h, CURLOPT_WRITEDATA, &sink);
  option(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
  option(h, CURLOPT_TIMEOUT_MS, static_cast<long>((connect + send + receive).count()));
  // A stalled peer: less than one byte a second for the longer phase time-out.
  auto stall = std::max<long long>(1, (std::max(send, receive).count() + 999) / 1000);
  option(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  option(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall));
  if (body) {
    addHeader("Content-Type: text/xml; charset=utf-8");
    addHeader(*soapAction);
    addHeader("Expect:");  // no 100-continue round trip
    option(h, CURLOPT_POST, 1L);
    option(h, CURLOPT_POSTFIELDS, body->data());
    option(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    option(h, CURLOPT_HTTPHEADER, headers.get());
  }

  auto code = curl_easy_perform(h);
  if (sink.overflow) {
    throw Error("A resposta do serviço web passa de " + std::to_string(limit) + " bytes");
  }
  if (code != CURLE_OK) {
    std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
    throw Error("Falha na comunicação com o serviço web em " + address + ": " + detail);
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace korvo::platform::soap
