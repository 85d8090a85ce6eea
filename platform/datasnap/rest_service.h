#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "platform/datasnap/authentication_manager.h"
#include "platform/datasnap/class_registry.h"
#include "platform/datasnap/file_dispatcher.h"
#include "platform/datasnap/rest_router.h"
#include "platform/datasnap/session_manager.h"

namespace korvo::platform::datasnap {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Answers one HTTP request: REST calls (authenticated by session or Basic
// credentials, dispatched to the session's instance, answered in the
// protocol's envelopes with the session header), CloseSession, and files.
// Runs a method on the calling thread; holds no state of its own besides
// references, which must outlive it. Thread-safe.
class RestService {
 public:
  RestService(const ClassRegistry& registry, const AuthenticationManager& authentication, SessionManager& sessions,
              const FileDispatcher& files, RestContexts contexts = {});

  HttpResponse handle(const HttpRequest& request) const;
  // Answers on the calling network thread when that cannot block: a call of
  // a method that never waits, or a refusal. Nothing when the request must
  // go to the call pool (then handle() it there).
  std::optional<HttpResponse> handleWithoutBlocking(const HttpRequest& request) const;

 private:
  std::optional<HttpResponse> call(const HttpRequest& request, RestCall& restCall, bool withoutBlocking) const;
  HttpResponse closeSession(const HttpRequest& request) const;
  HttpResponse serveFile(const HttpRequest& request, const FileRequest& file) const;

  const ClassRegistry& registry_;
  const AuthenticationManager& authentication_;
  SessionManager& sessions_;
  const FileDispatcher& files_;
  RestContexts contexts_;
};

// The session id of a `Pragma: dssession=<id>` header value, if any.
std::optional<std::string> sessionIdFromPragma(std::string_view pragma);

}  // namespace korvo::platform::datasnap
