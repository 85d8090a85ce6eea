#include "cloud/datasnap_links.h"

#include "cloud/rest_reply.h"
#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"
#include "platform/percent_encoding.h"

namespace korvo::cloud {
namespace {

using platform::percentEncode;
using platform::datasnap::tcp_protocol::splitMethodText;

// Text as it is; a value of another kind as its JSON text, which is what a
// DataSnap server makes of it as well.
std::string asText(const TDBXValue& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string dumpParameters(const std::vector<TDBXValue>& inputs, const std::string& commandText) {
  try {
    // Values keep their JSON kind here: the inputs "a" and 5 give {"_parameters":["a",5]}, and no
    // inputs give an empty list. dump() throws on a string that is not UTF-8, which is turned into
    // the Error callers expect.
    return nlohmann::json{{"_parameters", inputs}}.dump();
  } catch (const nlohmann::json::exception&) {
    throw Error("A parameter of " + commandText + " is not valid UTF-8 text");
  }
}

class RestCommand final : public TDBXCommand {
 public:
  explicit RestCommand(RestDbxConnection& connection) : connection_(connection) {}

 protected:
  // The path is built only for its check and then dropped, so a Text that names no method fails in
  // Prepare() and not at the first execution.
  void prepareOnServer(const std::vector<TDBXParameter>&) override { restMethodPath(Text); }
  std::vector<TDBXValue> execute(const std::vector<TDBXValue>& inputs) override {
    return connection_.post(Text, inputs);
  }

 private:
  RestDbxConnection& connection_;
};

class TcpCommand final : public TDBXCommand {
 public:
  explicit TcpCommand(TcpDbxConnection& connection) : connection_(connection), tcp_(connection.client()) {}

 protected:
  void prepareOnServer(const std::vector<TDBXParameter>& parameters) override {
    std::size_t expected = 0;
    for (const auto& parameter : parameters) {
      if (parameter.direction != TDBXParameterDirection::ReturnValue) ++expected;
    }
    const auto offered = connection_.inputsOf(Text);
    if (offered != expected) {
      throw Error("The server's method " + Text + " takes " + std::to_string(offered) + " parameter(s), not " +
                  std::to_string(expected));
    }
  }

  std::vector<TDBXValue> execute(const std::vector<TDBXValue>& inputs) override {
    std::vector<std::string> texts;
    texts.reserve(inputs.size());
    for (const auto& input : inputs) texts.push_back(asText(input));
    // The client's own text of a reply it already read within its depth limit.
    auto values = nlohmann::json::parse(tcp_.executeValues(Text, texts), nullptr, false);
    // The parse runs with exceptions off; broken text gives a discarded value, which is not an
    // array and so ends in this Error too.
    if (!values.is_array()) throw Error("The server's answer to " + Text + " is not a value list");
    return values.get<std::vector<TDBXValue>>();
  }

 private:
  TcpDbxConnection& connection_;
  platform::datasnap::TcpClient& tcp_;
};

}  // namespace

bool isSessionExpired(unsigned status, std::string_view body, std::size_t maxJsonDepth) {
  if (status != 403) return false;
  const auto reply = platform::parseJsonWithDepthLimit(body, maxJsonDepth);
  return reply.is_object() && reply.contains("SessionExpired");
}

std::string restMethodPath(const std::string& commandText) {
  const auto [className, method] = splitMethodText(commandText);
  return percentEncode(className) + "/%22" + percentEncode(method) + "%22";
}

RestDbxConnection::RestDbxConnection(platform::net::HttpClient& http, std::string datasnapContext,
                                     std::size_t maxJsonDepth)
    : http_(http), maxJsonDepth_(maxJsonDepth) {
  // The context setting is "datasnap/"; the path needs it between slashes.
  while (!datasnapContext.empty() && datasnapContext.front() == '/') datasnapContext.erase(0, 1);
  // An empty context stays empty and gives "/rest/", while "/datasnap" and "datasnap/" both give
  // "/datasnap/rest/".
  if (!datasnapContext.empty() && datasnapContext.back() != '/') datasnapContext += '/';
  restPath_ = "/" + datasnapContext + "rest/";
}

std::unique_ptr<TDBXCommand> RestDbxConnection::CreateCommand() { return std::make_unique<RestCommand>(*this); }

// A kept connection's session may be gone on the server (expired, or the
// server started anew): the request goes once more without it, and the
// server opens a new one. Every request of the cloud client is a read.
std::vector<TDBXValue> RestDbxConnection::post(const std::string& commandText, const std::vector<TDBXValue>& inputs) {
  const auto path = restPath_ + restMethodPath(commandText);
  const auto body = dumpParameters(inputs, commandText);
  const auto send = [&] {
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "text/plain;charset=UTF-8"}};
    if (!session_.empty()) headers.emplace_back("Pragma", "dssession=" + session_);
    return http_.request("POST", path, body, headers);
  };
  auto reply = send();
  if (!session_.empty() && isSessionExpired(reply.status, reply.body, maxJsonDepth_)) {
    session_.clear();
    reply = send();
  }
  // "dssession=<id>,dssessionexpires=<ms>"
  const auto pragma = reply.header("Pragma");
  if (const auto start = pragma.find("dssession="); start != std::string::npos) {
    const auto from = start + 10;
    session_ = pragma.substr(from, pragma.find(',', from) - from);
  }
  return readRestReply(reply.status, reply.body, commandText, maxJsonDepth_);
}

bool RestDbxConnection::close() noexcept {
  if (session_.empty() || !http_.isConnected()) return true;
  bool reached = true;
  try {
    http_.request("GET", restPath_ + "CloseSession/", {}, {{"Pragma", "dssession=" + session_}});
  } catch (...) {
    reached = false;  // the server expires the session by itself
  }
  session_.clear();
  return reached;
}

std::unique_ptr<TDBXCommand> TcpDbxConnection::CreateCommand() { return std::make_unique<TcpCommand>(*this); }

std::size_t TcpDbxConnection::inputsOf(const std::string& commandText) {
  if (const auto known = inputs_.find(commandText); known != inputs_.end()) return known->second;
  std::size_t offered = 0;
  for (const auto& parameter : tcp_.prepare(commandText)) {
    if (parameter.direction == "in") ++offered;
  }
  inputs_.emplace(commandText, offered);
  return offered;
}

}  // namespace korvo::cloud
