#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/datasnap/server.h"

namespace korvo::testing {

// What the test server answers to one method of TServerMethods.
struct CloudScript {
  enum class Kind {
    Default,  // the method's built-in answer (see CloudTestServer)
    Text,     // `text`
    Error,    // the protocol's error reply carrying `text`
  };
  Kind kind = Kind::Default;
  std::string text;
  // Waits this long first; ended early when the server stops or the method
  // is scripted anew (a fault that ends releases the calls it held).
  std::chrono::milliseconds delay{0};

  static CloudScript answer(std::string text, std::chrono::milliseconds delay = {}) {
    return {Kind::Text, std::move(text), delay};
  }
  static CloudScript error(std::string message) { return {Kind::Error, std::move(message), {}}; }
  static CloudScript after(std::chrono::milliseconds delay) { return {Kind::Default, {}, delay}; }
};

struct CloudCall {
  std::string method;
  std::vector<std::string> parameters;
};

// A stand-in for the chain's cloud document server, on our own remote-method
// server: it publishes the class TServerMethods with the 25 methods of the
// cloud client over DataSnap REST and our TCP transport on loopback ports
// chosen by the system, records every call with its parameters (unless told
// not to), and answers what a test scripted per method.
//
// Built-in answers: EchoString its input, ReverseString its input reversed
// (by bytes), Ping "Pong", the DsProvider methods their OwnerData, every
// other method its input; in figures mode (setFigures/loadFigures) the two
// balance queries answer the figures document.
//
// Every method is safe to call from any thread while the server runs.
class CloudTestServer {
 public:
  struct Options {
    std::string user = "nuvem";
    std::string password = "nuvem-teste";
    std::string listenAddress = "127.0.0.1";
    std::uint16_t tcpPort = 0;
    std::uint16_t httpPort = 0;
    int callThreads = 64;
    // How long an HTTP keep-alive connection may wait for its next request
    // before the server closes it.
    std::chrono::milliseconds httpIdleTimeout{120000};
    // HTTPS on the HTTP port when both are set (PEM files).
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsPrivateKey;
    // Figures read before the server listens, so that no call ever meets a
    // server without them (see loadFigures).
    std::filesystem::path figuresFile;
    // Whether calls() keeps every call with its parameters. A load of tens of
    // thousands of calls would grow the test process by kilobytes per call,
    // which a memory figure taken there would blame on the service.
    bool recordCalls = true;
  };

  CloudTestServer();
  explicit CloudTestServer(Options options);
  ~CloudTestServer();
  CloudTestServer(const CloudTestServer&) = delete;
  CloudTestServer& operator=(const CloudTestServer&) = delete;

  std::uint16_t httpPort() const { return server_->httpPort(); }
  std::uint16_t tcpPort() const { return server_->tcpPort(); }
  const Options& options() const { return options_; }

  void script(const std::string& method, CloudScript what);
  // Reads a TCategoriaFinSaldoRootClass document (throws korvo::Error when it
  // is not one); the balance queries answer it from then on.
  void setFigures(const std::string& json);
  void loadFigures(const std::filesystem::path& file);

  // Empty when the options record no calls.
  std::vector<CloudCall> calls() const;
  std::vector<CloudCall> callsOf(const std::string& method) const;
  // Calls in progress now, and the most ever in progress at once.
  int inProgress() const;
  int mostAtOnce() const;

  // The names of the 25 methods, in the proxy's order.
  static const std::vector<std::string>& methodNames();

 private:
  class Instance;
  std::string answer(const std::string& method, const std::vector<std::string>& parameters);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable holdEnds_;
  bool stopped_ = false;
  std::map<std::string, CloudScript> scripts_;
  std::map<std::string, unsigned> scriptVersions_;
  std::optional<std::string> figures_;
  std::vector<CloudCall> calls_;
  int inProgress_ = 0;
  int mostAtOnce_ = 0;
  std::unique_ptr<platform::datasnap::Server> server_;
};

}  // namespace korvo::testing
