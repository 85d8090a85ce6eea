#include "platform/datasnap/rest_service.h"
#include "platform/ascii.h"

#include <nlohmann/json.hpp>

#include "platform/datasnap/protocol_choices.h"

namespace korvo::platform::datasnap {
namespace http = boost::beast::http;
namespace {

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpResponse envelope(const HttpRequest& request, unsigned status, std::string body) {
  HttpResponse response{static_cast<http::status>(status), request.version()};
  response.set(http::field::content_type, protocol::kJsonContentType);
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

HttpResponse errorEnvelope(const HttpRequest& request, unsigned status, std::string_view message) {
  return envelope(request, status, dumpJson({{"error", message}}));
}

HttpResponse sessionExpired(const HttpRequest& request) {
  return envelope(request, protocol::kStatusSessionExpired,
                  dumpJson({{"SessionExpired", protocol::kSessionExpiredMessage}}));
}

HttpResponse authenticationFailed(const HttpRequest& request) {
  auto response = errorEnvelope(request, protocol::kStatusAuthenticationFailed,
                                protocol::kAuthenticationFailedMessage);
  response.set(http::field::www_authenticate, protocol::kAuthenticateChallenge);
  return response;
}

void addSessionHeader(HttpResponse& response, const Session& session, std::chrono::milliseconds timeout) {
  response.set(http::field::pragma,
               "dssession=" + session.id() + ",dssessionexpires=" + std::to_string(timeout.count()));
}

std::optional<std::string> requestSessionId(const HttpRequest& request) {
  auto [first, last] = request.equal_range(http::field::pragma);
  for (auto it = first; it != last; ++it) {
    if (auto id = sessionIdFromPragma(it->value())) return id;
  }
  return std::nullopt;
}

bool credentialsAccepted(const HttpRequest& request, const AuthenticationManager& authentication) {
  const auto header = request.find(http::field::authorization);
  if (header == request.end()) return false;
  const auto credentials = parseBasicAuthorization(header->value());
  return credentials && authentication.authenticate(credentials->user, credentials->password);
}

}  // namespace

std::optional<std::string> sessionIdFromPragma(std::string_view pragma) {
  constexpr std::string_view kKey = "dssession=";
  std::size_t start = 0;
  while (start <= pragma.size()) {
    auto end = pragma.find(',', start);
    if (end == std::string_view::npos) end = pragma.size();
    auto item = pragma.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.size() > kKey.size() && equalsIgnoringAsciiCase(item.substr(0, kKey.size()), kKey)) {
      return std::string(item.substr(kKey.size()));
    }
    start = end + 1;
  }
  return std::nullopt;
}

RestService::RestService(const ClassRegistry& registry, const AuthenticationManager& authentication,
                         SessionManager& sessions, const FileDispatcher& files, RestContexts contexts)
    : registry_(registry),
      authentication_(authentication),
      sessions_(sessions),
      files_(files),
      contexts_(std::move(contexts)) {}

HttpResponse RestService::handle(const HttpRequest& request) const {
  auto route = routeRequest(request.method_string(), request.target(), request.body(), contexts_);
  if (auto* restCall = std::get_if<RestCall>(&route)) return *call(request, *restCall, false);
  if (auto* file = std::get_if<FileRequest>(&route)) return serveFile(request, *file);
  if (std::holds_alternative<CloseSessionRequest>(route)) return closeSession(request);
  const auto& error = std::get<RouteError>(route);
  return errorEnvelope(request, error.status, error.message);
}

std::optional<HttpResponse> RestService::handleWithoutBlocking(const HttpRequest& request) const {
  auto route = routeRequest(request.method_string(), request.target(), request.body(), contexts_);
  if (auto* restCall = std::get_if<RestCall>(&route)) {
    const auto* serverClass = registry_.findClass(restCall->className);
    const auto method = serverClass ? ClassRegistry::findMethod(*serverClass, restCall->methodName) : std::nullopt;
    if (method && serverClass->methods[*method].mayBlock) return std::nullopt;
    return call(request, *restCall, true);
  }
  if (std::holds_alternative<FileRequest>(route)) return std::nullopt;  // reads the disk
  if (std::holds_alternative<CloseSessionRequest>(route)) return closeSession(request);
  const auto& error = std::get<RouteError>(route);
  return errorEnvelope(request, error.status, error.message);
}

// A valid session counts as authenticated; an unknown or expired one is
// refused even when Basic credentials come with it, as stock servers do.
// `withoutBlocking`: give up (nothing) rather than wait for the session's
// call in progress.
std::optional<HttpResponse> RestService::call(const HttpRequest& request, RestCall& restCall,
                                              bool withoutBlocking) const {
  std::shared_ptr<Session> session;
  if (auto id = requestSessionId(request)) {
    session = sessions_.find(*id);
    if (!session) return sessionExpired(request);
  } else {
    if (!credentialsAccepted(request, authentication_)) return authenticationFailed(request);
    session = sessions_.create();
  }

  auto withSession = [&](HttpResponse response) {
    addSessionHeader(response, *session, sessions_.timeout());
    return response;
  };

  const auto* serverClass = registry_.findClass(restCall.className);
  if (serverClass == nullptr) {
    return withSession(errorEnvelope(request, protocol::kStatusUnknownMethod,
                                     "Server class " + restCall.className + " not found"));
  }
  const auto method = ClassRegistry::findMethod(*serverClass, restCall.methodName);
  if (!method) {
    return withSession(errorEnvelope(request, protocol::kStatusUnknownMethod,
                                     "Server method " + restCall.methodName + " not found"));
  }
  const auto& info = serverClass->methods[*method];
  if (restCall.arguments.size() != info.parameters.size()) {
    return withSession(errorEnvelope(request, protocol::kStatusBadArguments,
                                     serverClass->name + "." + info.name + " expects " +
                                         std::to_string(info.parameters.size()) + " parameter(s), got " +
                                         std::to_string(restCall.arguments.size())));
  }

  try {
    MethodResult result;
    if (!withoutBlocking) {
      result = session->call(*serverClass, *method, restCall.arguments);
    } else if (!session->tryCall(*serverClass, *method, restCall.arguments, result)) {
      return std::nullopt;
    }
    auto values = nlohmann::json::array();
    if (result) values.push_back(std::move(*result));
    return withSession(envelope(request, protocol::kStatusOk, dumpJson({{"result", std::move(values)}})));
  } catch (const std::exception& e) {
    return withSession(errorEnvelope(request, protocol::kStatusMethodFailed, e.what()));
  } catch (...) {
    return withSession(errorEnvelope(request, protocol::kStatusMethodFailed, "Unknown error"));
  }
}

HttpResponse RestService::closeSession(const HttpRequest& request) const {
  if (auto id = requestSessionId(request)) {
    if (!sessions_.close(*id)) return sessionExpired(request);
  } else if (!credentialsAccepted(request, authentication_)) {
    return authenticationFailed(request);
  }
  return envelope(request, protocol::kStatusOk, R"({"result":[true]})");
}

HttpResponse RestService::serveFile(const HttpRequest& request, const FileRequest& file) const {
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    return errorEnvelope(request, 405, "Method " + std::string(request.method_string()) + " is not allowed");
  }
  auto reply = files_.serve(file.path);
  HttpResponse response{static_cast<http::status>(reply.status), request.version()};
  response.set(http::field::content_type, reply.contentType);
  response.keep_alive(request.keep_alive());
  const auto length = reply.body.size();
  if (request.method() != http::verb::head) response.body() = std::move(reply.body);
  response.content_length(length);
  return response;
}

}  // namespace korvo::platform::datasnap
