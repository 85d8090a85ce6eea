#pragma once

// Helpers shared by the remote-method server tests: a probe server class, a
// server on loopback with free ports, and a small blocking HTTP client.
// The client's bodies live in test_support.cpp: the many test files that
// include this header should not each compile Boost.Asio and Beast.

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <fstream>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base64.h"
#include "platform/datasnap/authentication_manager.h"
#include "platform/datasnap/server.h"
#include "platform/error.h"
#include "platform/settings.h"

namespace korvo::platform::datasnap::testing {

// TProbe.Instance answers the serial number of the session's object, so
// tests can tell objects apart; Echo joins its inputs with '|'; Fail raises;
// Store is a procedure.
inline std::atomic<int> probeObjectsAlive{0};

// TProbe.Hold blocks until release() (at most five seconds), to stand for a
// call that waits on its database.
struct ProbeGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int holding = 0;
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};
inline ProbeGate probeGate;

class ProbeInstance final : public ServerInstance {
 public:
  explicit ProbeInstance(int serial) : serial_(serial) { ++probeObjectsAlive; }
  ~ProbeInstance() override { --probeObjectsAlive; }
  MethodResult invoke(std::size_t method, std::span<const std::string> arguments) override {
    switch (method) {
      case 0:
        return std::to_string(serial_);
      case 1:
        return arguments[0] + "|" + arguments[1];
      case 2:
        throw Error("Probe failure: " + arguments[0]);
      case 3:
        return std::nullopt;
      case 4:
        return std::to_string(++calls_);
      case 5: {
        std::unique_lock lock(probeGate.mutex);
        ++probeGate.holding;
        probeGate.changed.notify_all();
        probeGate.changed.wait_for(lock, std::chrono::seconds(5), [] { return probeGate.released; });
        return std::string("held");
      }
      default:
        throw Error("no such method");
    }
  }

 private:
  int serial_;
  int calls_ = 0;
};

inline ServerClass probeClass() {
  static std::atomic<int> serials{0};
  ServerClass c;
  c.name = "TProbe";
  c.methods = {{"Instance", {}, true},     {"Echo", {"A", "B"}, true},
               {"Fail", {"Why"}, true},    {"updateStore", {"Value"}, false},
               {"Count", {}, true, false},  // runs on the network thread
               {"Hold", {}, true}};
  c.createInstance = [] { return std::make_unique<ProbeInstance>(++serials); };
  return c;
}

inline Settings loopbackSettings() {
  Settings settings;
  settings.set(setting::kRemoteTcpPort, "0");
  settings.set(setting::kRemoteListenAddress, "127.0.0.1");
  settings.set(setting::kRemoteCallThreads, "4");
  settings.set(setting::kRemoteStopWaitMs, "2000");
  return settings;
}

// A started server on 127.0.0.1 with ports chosen by the system.
struct RunningServer {
  explicit RunningServer(const Settings& settings = loopbackSettings(),
                         std::vector<ServerClass> classes = {probeClass()})
      : server(settings, std::move(classes)) {
    server.setHttpPort(0);
    server.start();
  }
  Server server;
};

inline std::string basic(const std::string& user, const std::string& password) {
  return "Basic " + encodeBase64(user + ":" + password);
}
inline std::string goodCredentials() { return basic("korvo", "qelun7362="); }

struct HttpAnswer {
  unsigned status = 0;
  std::string body;
  std::string pragma;
  std::string contentType;
  std::string wwwAuthenticate;
  bool closed = false;  // the server closed without an answer
};

using Headers = std::vector<std::pair<std::string, std::string>>;

HttpAnswer httpCall(std::uint16_t port, const std::string& verb, const std::string& target, const Headers& headers = {},
                    const std::string& body = {});

inline HttpAnswer httpGet(std::uint16_t port, const std::string& target, const Headers& headers = {}) {
  return httpCall(port, "GET", target, headers);
}

// The session id of a Pragma answer "dssession=<id>,dssessionexpires=<ms>".
inline std::string sessionOf(const HttpAnswer& answer) {
  const auto start = answer.pragma.find("dssession=");
  if (start == std::string::npos) return {};
  const auto end = answer.pragma.find(',', start);
  return answer.pragma.substr(start + 10, end - start - 10);
}

// A raw loopback connection whose reads give up after five seconds, so a
// server that fails to close cannot hang the test.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the server stopped taking bytes (closed or reset).
  bool send(const std::string& bytes);
  // Everything the server sends until it closes; "<timeout>" if it does not.
  std::string readUntilClosed();
  // What arrives until `marker` has arrived (or the server closes, or five
  // seconds pass).
  std::string readUntil(const std::string& marker);
  int fd();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A kept-alive HTTP/1.1 connection from a chosen loopback address (any of
// 127.0.0.0/8), for tests that tell callers apart by their address; a call
// after the server closed the connection opens a new one from the same
// address.
class HttpClientFrom {
 public:
  HttpClientFrom(std::uint16_t port, std::string fromAddress);
  ~HttpClientFrom();
  HttpClientFrom(const HttpClientFrom&) = delete;
  HttpClientFrom& operator=(const HttpClientFrom&) = delete;

  HttpAnswer get(const std::string& target, const Headers& headers = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A kept-alive HTTPS/1.1 connection to 127.0.0.1 that trusts only `caFile`
// and checks the name "localhost"; a call after the server closed the
// connection opens a new one (a new handshake, which sees a reloaded
// certificate).
class HttpsClient {
 public:
  HttpsClient(std::uint16_t port, std::filesystem::path caFile);
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // `closed` when the connection or its handshake failed.
  HttpAnswer get(const std::string& target, const Headers& headers = {});
  // The end of the validity of the certificate the current connection got.
  std::chrono::system_clock::time_point peerNotAfter() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::filesystem::path freshDirectory(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("korvo-ds-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace korvo::platform::datasnap::testing
