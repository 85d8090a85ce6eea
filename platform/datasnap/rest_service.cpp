#include "platform/datasnap/rest_service.h"
#include "platform/ascii.h"

#include <boost/beast/http/rfc7230.hpp>
#include <nlohmann/json.hpp>

#include "platform/datasnap/protocol_choices.h"
#include "platform/error.h"

namespace korvo::platform::datasnap {
namespace http = boost::beast::http;
namespace {

constexpr std::string_view kRestVerbs = "GET, POST, PUT, DELETE";
constexpr std::string_view kFileVerbs = "GET, HEAD";
constexpr std::string_view kOperatorVerbs = "GET, HEAD";

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// As message::keep_alive(), for a header whose body is not read yet.
bool keepAlive(const HttpRequestHeader& request) {
  const auto connection = request.find(http::field::connection);
  if (connection == request.end()) return request.version() >= 11;
  http::token_list tokens{connection->value()};  // exists() is not const
  return request.version() >= 11 ? !tokens.exists("close") : tokens.exists("keep-alive");
}

HttpResponse envelope(const HttpRequestHeader& request, unsigned status, std::string body) {
  HttpResponse response{static_cast<http::status>(status), request.version()};
  response.set(http::field::content_type, protocol::kJsonContentType);
  response.keep_alive(keepAlive(request));
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

HttpResponse errorEnvelope(const HttpRequestHeader& request, unsigned status, std::string_view message) {
  return envelope(request, status, dumpJson({{"error", message}}));
}

HttpResponse routeError(const HttpRequestHeader& request, const RouteError& error) {
  auto response = errorEnvelope(request, error.status, error.message);
  if (error.status == 405) response.set(http::field::allow, kRestVerbs);
  return response;
}

HttpResponse sessionExpired(const HttpRequestHeader& request) {
  return envelope(request, protocol::kStatusSessionExpired,
                  dumpJson({{"SessionExpired", protocol::kSessionExpiredMessage}}));
}

HttpResponse authenticationFailed(const HttpRequestHeader& request) {
  auto response = errorEnvelope(request, protocol::kStatusAuthenticationFailed, protocol::kAuthenticationFailedMessage);
  response.set(http::field::www_authenticate, protocol::kAuthenticateChallenge);
  return response;
}

void addSessionHeader(HttpResponse& response, const Session& session, std::chrono::milliseconds timeout) {
  std::string value;
  value.reserve(64);
  value.append("dssession=").append(session.id()).append(",dssessionexpires=").append(std::to_string(timeout.count()));
  response.set(http::field::pragma, value);
}

std::optional<std::string> requestSessionId(const HttpRequestHeader& request) {
  auto [first, last] = request.equal_range(http::field::pragma);
  for (auto it = first; it != last; ++it) {
    if (auto id = sessionIdFromPragma(it->value())) return id;
  }
  return std::nullopt;
}

// A header that is not Basic credentials at all is refused without counting
// against its caller: only a guess at the credentials is a failed login.
bool credentialsAccepted(const HttpRequestHeader& request, LoginGate& logins, const boost::asio::ip::address& caller) {
  const auto header = request.find(http::field::authorization);
  if (header == request.end()) return false;
  const auto credentials = parseBasicAuthorization(header->value());
  return credentials && logins.admits(caller, credentials->user, credentials->password);
}

// The operator's paths are matched whole: a query or anything after the
// name is not one of them and goes to the web root like any other path.
std::optional<OperatorRequest::Endpoint> operatorPath(std::string_view target) {
  if (target == "/health") return OperatorRequest::Endpoint::health;
  if (target == "/metrics") return OperatorRequest::Endpoint::metrics;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> sessionIdFromPragma(std::string_view pragma) {
  // Pragma is a list of `name [= value]` items; blanks (spaces and tabs) may
  // stand around each item and around its '=', and a value may be quoted.
  const auto trim = [](std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  std::size_t start = 0;
  while (start <= pragma.size()) {
    auto end = pragma.find(',', start);
    if (end == std::string_view::npos) end = pragma.size();
    const auto item = pragma.substr(start, end - start);
    start = end + 1;
    const auto equals = item.find('=');
    if (equals == std::string_view::npos || !equalsIgnoringAsciiCase(trim(item.substr(0, equals)), "dssession")) {
      continue;
    }
    auto value = trim(item.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

RestService::RestService(const ClassRegistry& registry, LoginGate& logins, SessionManager& sessions,
                         const FileDispatcher& files, RestContexts contexts, std::size_t maxJsonDepth,
                         const OperatorEndpoints* endpoints)
    : registry_(registry),
      logins_(logins),
      sessions_(sessions),
      files_(files),
      contexts_(std::move(contexts)),
      maxJsonDepth_(maxJsonDepth),
      endpoints_(endpoints) {}

std::optional<OperatorRequest> RestService::operatorRequest(const HttpRequestHeader& header) const {
  if (endpoints_ == nullptr) return std::nullopt;
  const auto endpoint = operatorPath(header.target());
  if (!endpoint) return std::nullopt;
  if (!answererOf(*endpoint)) return std::nullopt;
  return OperatorRequest{*endpoint};
}

const std::function<OperatorAnswer()>& RestService::answererOf(OperatorRequest::Endpoint endpoint) const {
  return endpoint == OperatorRequest::Endpoint::health ? endpoints_->health : endpoints_->metrics;
}

// Routing errors and file requests need no login; REST calls and
// CloseSession do, and are refused here, before their body is read. A valid
// session counts as authenticated; an unknown or expired one is refused even
// when Basic credentials come with it, as stock servers do.
Admission RestService::admit(const HttpRequestHeader& header, std::size_t maxBodyBytes,
                             const boost::asio::ip::address& caller) const {
  Admission admission;
  // The operator's paths carry no body, and need credentials unless the
  // caller is on this machine (or the setting opens them); credentials
  // sent are checked wherever the caller is.
  if (const auto asked = operatorRequest(header)) {
    admission.route = *asked;
    if (header.method() != http::verb::get && header.method() != http::verb::head) {
      admission.refusal =
          errorEnvelope(header, 405, "Method " + std::string(header.method_string()) + " is not allowed");
      admission.refusal->set(http::field::allow, kOperatorVerbs);
    } else if (header.find(http::field::authorization) != header.end()) {
      admission.authenticated = credentialsAccepted(header, logins_, caller);
      if (!admission.authenticated) admission.refusal = authenticationFailed(header);
    } else if (!(caller.is_loopback() || endpoints_->openToNetwork)) {
      admission.refusal = authenticationFailed(header);
    }
    return admission;
  }
  admission.route = routeRequest(header.method_string(), header.target(), {}, contexts_);
  if (const auto* error = std::get_if<RouteError>(&admission.route)) {
    admission.refusal = routeError(header, *error);
    return admission;
  }
  if (std::holds_alternative<FileRequest>(admission.route)) {
    if (header.method() != http::verb::get && header.method() != http::verb::head) {
      admission.refusal =
          errorEnvelope(header, 405, "Method " + std::string(header.method_string()) + " is not allowed");
      admission.refusal->set(http::field::allow, kFileVerbs);
    }
    return admission;  // a file request carries no body
  }
  if (auto id = requestSessionId(header)) {
    admission.session = sessions_.find(*id);
    if (!admission.session) admission.refusal = sessionExpired(header);
  } else if (!credentialsAccepted(header, logins_, caller)) {
    admission.refusal = authenticationFailed(header);
  }
  if (!admission.refusal) {
    admission.authenticated = true;
    admission.bodyLimit = maxBodyBytes;
  }
  return admission;
}

// Without a body the header's route is the whole route: no second parse.
RoutedRequest RestService::route(const HttpRequest& request, Admission& admission) const {
  RoutedRequest routed;
  routed.route = request.body().empty() ? std::move(admission.route)
                                        : routeRequest(request.method_string(), request.target(), request.body(),
                                                       contexts_, maxJsonDepth_);
  if (const auto* restCall = std::get_if<RestCall>(&routed.route)) {
    routed.serverClass = registry_.findClass(restCall->className);
    if (routed.serverClass) routed.method = ClassRegistry::findMethod(*routed.serverClass, restCall->methodName);
  }
  return routed;
}

HttpReply RestService::handle(const HttpRequest& request, const Admission& admission,
                              const RoutedRequest& routed) const {
  const auto& route = routed.route;
  if (const auto* restCall = std::get_if<RestCall>(&route)) return *call(request, *restCall, routed, admission, false);
  if (const auto* file = std::get_if<FileRequest>(&route)) return serveFile(request, *file);
  if (std::holds_alternative<CloseSessionRequest>(route)) return closeSession(request, admission);
  if (const auto* asked = std::get_if<OperatorRequest>(&route)) return answerOperator(request, *asked);
  return routeError(request, std::get<RouteError>(route));
}

HttpResponse RestService::answerOperator(const HttpRequest& request, const OperatorRequest& asked) const {
  auto figures = answererOf(asked.endpoint)();
  HttpResponse response{static_cast<http::status>(figures.status), request.version()};
  response.set(http::field::content_type, figures.contentType);
  // A scrape or a probe must never be answered from a cache.
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(keepAlive(request));
  response.body() = std::move(figures.body);
  response.prepare_payload();
  return response;
}

std::optional<HttpResponse> RestService::handleWithoutBlocking(const HttpRequest& request, const Admission& admission,
                                                               const RoutedRequest& routed) const {
  const auto& route = routed.route;
  if (const auto* restCall = std::get_if<RestCall>(&route)) {
    if (routed.method && routed.serverClass->methods[*routed.method].mayBlock) return std::nullopt;
    return call(request, *restCall, routed, admission, true);
  }
  if (std::holds_alternative<FileRequest>(route)) return std::nullopt;  // reads the disk
  if (std::holds_alternative<CloseSessionRequest>(route)) return closeSession(request, admission);
  // Answered from memory, and must answer while every call thread is taken.
  if (const auto* asked = std::get_if<OperatorRequest>(&route)) return answerOperator(request, *asked);
  return routeError(request, std::get<RouteError>(route));
}

// `withoutBlocking`: give up (nothing) rather than wait for the session's
// call in progress.
std::optional<HttpResponse> RestService::call(const HttpRequest& request, const RestCall& restCall,
                                              const RoutedRequest& routed, const Admission& admission,
                                              bool withoutBlocking) const {
  const auto* serverClass = routed.serverClass;
  const auto& method = routed.method;
  // A caller with Basic credentials gets a new session, made on first need.
  std::shared_ptr<Session> made;
  auto session = [&]() -> const std::shared_ptr<Session>& {
    if (admission.session) return admission.session;
    if (!made) made = sessions_.create();
    return made;
  };
  auto withSession = [&](HttpResponse response) {
    const auto& current = session();
    // A session this call made is on probation and lives only that long
    // unless sent back; one sent back is protected from then on.
    addSessionHeader(response, *current, made ? sessions_.probationTimeout() : sessions_.timeout());
    return response;
  };

  if (serverClass == nullptr) {
    return withSession(
        errorEnvelope(request, protocol::kStatusUnknownMethod, "Server class " + restCall.className + " not found"));
  }
  if (!method) {
    return withSession(
        errorEnvelope(request, protocol::kStatusUnknownMethod, "Server method " + restCall.methodName + " not found"));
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
      result = session()->call(*serverClass, *method, restCall.arguments);
    } else if (!session()->tryCall(*serverClass, *method, restCall.arguments, result)) {
      return std::nullopt;
    }
    auto values = nlohmann::json::array();
    if (result) values.push_back(std::move(*result));
    return withSession(envelope(request, protocol::kStatusOk, dumpJson({{"result", std::move(values)}})));
  } catch (const std::exception& e) {
    return withSession(errorEnvelope(request, protocol::kStatusMethodFailed, errorMessage(e)));
  } catch (...) {
    return withSession(errorEnvelope(request, protocol::kStatusMethodFailed, "Unknown error"));
  }
}

HttpResponse RestService::closeSession(const HttpRequest& request, const Admission& admission) const {
  if (admission.session && !sessions_.close(admission.session->id())) return sessionExpired(request);
  return envelope(request, protocol::kStatusOk, R"({"result":[true]})");
}

// Files are streamed from their descriptor, never held whole; HEAD gets the
// length without opening a body.
HttpReply RestService::serveFile(const HttpRequest& request, const FileRequest& file) const {
  auto reply = files_.serve(file.path);
  if (!reply.file) {
    HttpResponse response{static_cast<http::status>(reply.status), request.version()};
    response.set(http::field::content_type, reply.contentType);
    response.keep_alive(request.keep_alive());
    response.body() = std::move(reply.body);
    response.prepare_payload();
    return response;
  }
  if (request.method() == http::verb::head) {
    HttpResponse response{http::status::ok, request.version()};
    response.set(http::field::content_type, reply.contentType);
    response.keep_alive(request.keep_alive());
    response.content_length(reply.fileSize);
    return response;
  }
  HttpFileResponse response{http::status::ok, request.version()};
  response.set(http::field::content_type, reply.contentType);
  response.keep_alive(request.keep_alive());
  boost::beast::file opened;
  opened.native_handle(reply.file.release());
  boost::beast::error_code ec;
  response.body().reset(std::move(opened), ec);
  if (ec) return errorEnvelope(request, 500, "Cannot read the file: " + ec.message());
  response.prepare_payload();
  return response;
}

}  // namespace korvo::platform::datasnap
