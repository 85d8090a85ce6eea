#pragma once

#include <map>
#include <memory>
#include <string>

#include "cloud/dbx_command.h"
#include "platform/datasnap/tcp_client.h"
#include "platform/net/http_client.h"

namespace korvo::cloud {

// The two ways our DataSnap connection reaches a server (docs/cloud-client.md).
//
// REST: each execution is a POST of {"_parameters":[...]} to
// /<context>rest/<Class>/%22<Method>%22 (the quoted name calls the method
// itself, without a verb prefix); the reply is read by readRestReply. Preparing
// sends nothing: the URL names the method, and the server's own check of the
// parameter count answers at the first execution. The session the server
// opens at the first call is kept for the following calls and ended by
// close().
class RestDbxConnection final : public TDBXConnection {
 public:
  // `http` must outlive the object and every command it makes.
  // Replies nested deeper than `maxJsonDepth` fail the call.
  RestDbxConnection(platform::net::HttpClient& http, std::string datasnapContext,
                    std::size_t maxJsonDepth = platform::kDefaultJsonMaxDepth);

  std::unique_ptr<TDBXCommand> CreateCommand() override;

  // Asks the server to end the session of this connection, if one was
  // opened and the connection did not fail; errors are dropped, the server
  // ends it later by itself anyway.
  bool close() noexcept override;

  // For the commands.
  std::vector<TDBXValue> post(const std::string& commandText, const std::vector<TDBXValue>& inputs);

 private:
  platform::net::HttpClient& http_;
  std::string restPath_;  // "/datasnap/rest/"
  std::string session_;
  std::size_t maxJsonDepth_;
};

// Our TCP transport: preparing asks the server for the method's parameter
// list and checks that it takes as many inputs as the caller sends; an
// execution sends the inputs as text (a value that is not text as its JSON
// text) and reads the reply's value list.
//
// A method's parameter list is asked for once per connection: a kept
// connection prepares the same commands call after call.
class TcpDbxConnection final : public TDBXConnection {
 public:
  // `tcp` must outlive the object and every command it makes; its options
  // bound the replies' nesting.
  explicit TcpDbxConnection(platform::datasnap::TcpClient& tcp) : tcp_(tcp) {}

  std::unique_ptr<TDBXCommand> CreateCommand() override;

  // How many input parameters the server's method `commandText` takes.
  std::size_t inputsOf(const std::string& commandText);
  platform::datasnap::TcpClient& client() { return tcp_; }

 private:
  platform::datasnap::TcpClient& tcp_;
  std::map<std::string, std::size_t, std::less<>> inputs_;
};

// Whether a REST reply says that the session the request named is unknown to
// the server: status 403 with a "SessionExpired" member (read no deeper than
// `maxJsonDepth`).
bool isSessionExpired(unsigned status, std::string_view body, std::size_t maxJsonDepth);

// "%22Method%22" for "Class.Method": the method segment of a REST URL,
// percent-encoded; throws korvo::Error when the text names no method.
std::string restMethodPath(const std::string& commandText);

}  // namespace korvo::cloud
