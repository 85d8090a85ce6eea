#pragma once

#include <string>
#include <string_view>

namespace korvo::platform {

// The four handlers of a service. The application calls them one at a time
// on its own thread (the one that called run()).
class ServiceHandlers {
 public:
  virtual ~ServiceHandlers() = default;
  // An exception here is a failed start: it is reported and the process ends.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
};

// Runs a service in the foreground the way systemd expects of a Type=notify
// unit, and the same way without a service manager:
//   SIGTERM, SIGINT  stop (then run() returns)
//   SIGUSR1          pause
//   SIGUSR2          continue
// States are reported through sd_notify (a no-op when no service manager
// listens). A start that throws is reported as "Service failed on start:
// <message>" on standard error and to syslog, and run() returns 1.
class ServiceApplication {
 public:
  explicit ServiceApplication(std::string serviceName) : serviceName_(std::move(serviceName)) {}

  // Blocks the control signals in the calling thread. Call it first thing in
  // main(), before any thread exists, so that every thread inherits the mask
  // and the signals reach only run()'s wait.
  static void blockControlSignals();

  int run(ServiceHandlers& handlers);

 private:
  std::string serviceName_;
};

// Writes a message for the operator to standard error (which the journal keeps
// under systemd) and to syslog.
void reportToSystemLog(std::string_view serviceName, std::string_view message);

}  // namespace korvo::platform
