#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace korvo::platform {

// The handlers of a service. The application calls start() on a thread of
// its own and the others one at a time on the thread that called run().
class ServiceHandlers {
 public:
  virtual ~ServiceHandlers() = default;
  // An exception here is a failed start: it is reported and the process ends.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void pause() = 0;
  // True when the service runs again; false leaves it paused, so that the
  // next continue tries again.
  virtual bool resume() = 0;
  // SIGHUP: re-reads what the service can take without a restart; true when
  // it had something to re-read (and reported the outcome itself), false
  // when nothing can be, which the application answers with a note.
  virtual bool reload() { return false; }
  // Called on another thread while start() runs, when a stop is requested:
  // start's waits (for a lock, a long check) should give up soon.
  virtual void abandonStart() {}
  // Asked on the control thread before each watchdog ping, once started:
  // false holds the ping back, so that the service manager restarts a
  // service that no longer moves. Must not block.
  virtual bool makingProgress() { return true; }
};

// Runs a service in the foreground the way systemd expects of a Type=notify
// unit, and the same way without a service manager:
//   SIGTERM, SIGINT  stop (then run() returns), in every state
//   SIGUSR1          pause
//   SIGUSR2          continue; after a continue that failed, each one tries again
//   SIGHUP           ServiceHandlers::reload; one that comes during the start
//                    is applied once the start has ended; a service with
//                    nothing to re-read gets a note
// States are reported through sd_notify (a no-op when no service manager
// listens). When the service manager asks for a watchdog (WATCHDOG_USEC),
// WATCHDOG=1 goes out at half its interval: during the start always, then
// only while ServiceHandlers::makingProgress() says so. A start that throws is reported as "Service failed on start:
// <message>" on standard error and to syslog, and run() returns 1.
//
// Signals are answered while the start runs: a pause or continue asked for
// then is applied once it ends; a stop asks the start to give up
// (ServiceHandlers::abandonStart), stops what it started, and returns 0. A
// start that has not given up after `startAbandonWait` ends the process at
// once with status 1, so that a stop is never ignored.
class ServiceApplication {
 public:
  explicit ServiceApplication(std::string serviceName,
                              std::chrono::milliseconds startAbandonWait = std::chrono::seconds(10))
      : serviceName_(std::move(serviceName)), startAbandonWait_(startAbandonWait) {}

  // Blocks the control signals in the calling thread. Call it first thing in
  // main(), before any thread exists, so that every thread inherits the mask
  // and the signals reach only run()'s wait.
  static void blockControlSignals();

  int run(ServiceHandlers& handlers);

 private:
  class WatchdogPing;
  void runControls(ServiceHandlers& handlers, bool paused, WatchdogPing& watchdog);
  void reload(ServiceHandlers& handlers, bool paused);

  std::string serviceName_;
  std::chrono::milliseconds startAbandonWait_;
};

// Writes a message for the operator to standard error (which the journal keeps
// under systemd) and to syslog.
void reportToSystemLog(std::string_view serviceName, std::string_view message);

}  // namespace korvo::platform
