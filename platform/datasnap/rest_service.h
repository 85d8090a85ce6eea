#pragma once

#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>
#include <variant>

#include "platform/datasnap/class_registry.h"
#include "platform/datasnap/file_dispatcher.h"
#include "platform/datasnap/login_gate.h"
#include "platform/datasnap/operator_endpoints.h"
#include "platform/datasnap/rest_router.h"
#include "platform/datasnap/session_manager.h"

namespace korvo::platform::datasnap {

using HttpRequestHeader = boost::beast::http::request_header<>;
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;
// A file of the web root, streamed from its descriptor.
using HttpFileResponse = boost::beast::http::response<boost::beast::http::file_body>;
using HttpReply = std::variant<HttpResponse, HttpFileResponse>;

// What the header of a request earns it, decided before any of its body is
// read: a caller who has not logged in never gets a body buffered.
struct Admission {
  // Answer this at once and read no body.
  std::optional<HttpResponse> refusal;
  // The largest body the request may carry (0: none).
  std::size_t bodyLimit = 0;
  // The route as the target alone gives it; routed again with the body.
  Route route = RouteError{500, ""};
  // The caller's resumed session, or none with accepted Basic credentials.
  std::shared_ptr<Session> session;
  // The caller proved who it is: a live session or accepted credentials.
  bool authenticated = false;
};

// A request routed once, with its body: the route, and for a REST call the
// server class and method it names (none where the registry has none).
struct RoutedRequest {
  Route route = RouteError{500, ""};
  const ServerClass* serverClass = nullptr;
  std::optional<std::size_t> method;
};

// Answers one HTTP request: REST calls (authenticated by session or Basic
// credentials, dispatched to the session's instance, answered in the
// protocol's envelopes with the session header), CloseSession, files, and
// the operator's paths when `endpoints` names them.
// Runs a method on the calling thread; holds no state of its own besides
// references, which must outlive it. Thread-safe.
class RestService {
 public:
  RestService(const ClassRegistry& registry, LoginGate& logins, SessionManager& sessions, const FileDispatcher& files,
              RestContexts contexts = {}, std::size_t maxJsonDepth = kDefaultJsonMaxDepth,
              const OperatorEndpoints* endpoints = nullptr);

  // Routes and authenticates by the header alone. `maxBodyBytes`: the
  // transport's body cap, what an admitted REST call may send; `caller`:
  // the caller's address (see peerAddressOf), which credentials are counted
  // by and which may open the operator's paths when it is a loopback one.
  Admission admit(const HttpRequestHeader& header, std::size_t maxBodyBytes,
                  const boost::asio::ip::address& caller) const;

  // Routes the whole request once (the body's arguments read) and looks its
  // method up; the header's route moves out of `admission`, which must come
  // from admit() for this request's header and carry no refusal.
  RoutedRequest route(const HttpRequest& request, Admission& admission) const;
  // Answers on the calling network thread when that cannot block: a call of
  // a method that never waits, or a refusal. Nothing when the request must
  // go to the call pool (then handle() it there); files always go there.
  std::optional<HttpResponse> handleWithoutBlocking(const HttpRequest& request, const Admission& admission,
                                                    const RoutedRequest& routed) const;
  HttpReply handle(const HttpRequest& request, const Admission& admission, const RoutedRequest& routed) const;

 private:
  std::optional<HttpResponse> call(const HttpRequest& request, const RestCall& restCall, const RoutedRequest& routed,
                                   const Admission& admission, bool withoutBlocking) const;
  HttpResponse closeSession(const HttpRequest& request, const Admission& admission) const;
  HttpReply serveFile(const HttpRequest& request, const FileRequest& file) const;
  std::optional<OperatorRequest> operatorRequest(const HttpRequestHeader& header) const;
  const std::function<OperatorAnswer()>& answererOf(OperatorRequest::Endpoint endpoint) const;
  HttpResponse answerOperator(const HttpRequest& request, const OperatorRequest& asked) const;

  const ClassRegistry& registry_;
  LoginGate& logins_;
  SessionManager& sessions_;
  const FileDispatcher& files_;
  RestContexts contexts_;
  std::size_t maxJsonDepth_;  // of request bodies
  const OperatorEndpoints* endpoints_;
};

// The session id of a `Pragma: dssession=<id>` header value, if any.
std::optional<std::string> sessionIdFromPragma(std::string_view pragma);

}  // namespace korvo::platform::datasnap
