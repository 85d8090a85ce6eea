#include "platform/service_application.h"

#include <signal.h>
#include <syslog.h>
#include <systemd/sd-daemon.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <thread>

namespace korvo::platform {
namespace {

using namespace std::chrono_literals;

sigset_t controlSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  sigaddset(&set, SIGHUP);
  return set;
}

int waitForSignal(const sigset_t& set) {
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  return signal;
}

// A control signal within `limit`, or 0 when none came.
int waitForSignal(const sigset_t& set, std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(limit - seconds).count())};
  const int signal = sigtimedwait(&set, nullptr, &timeout);
  return signal < 0 ? 0 : signal;
}

void noteHangUp(std::string_view serviceName) {
  std::cerr << serviceName
            << ": SIGHUP ignored; settings and stations are read at start, restart the service to apply a change"
            << std::endl;
}

// What a control signal asks of the service.
enum class Control : std::uint8_t { none, stop, pause, resume, reload };

Control controlAsked(int signal) {
  switch (signal) {
    case SIGTERM:
    case SIGINT:
      return Control::stop;
    case SIGUSR1:
      return Control::pause;
    case SIGUSR2:
      return Control::resume;
    case SIGHUP:
      return Control::reload;
    default:
      return Control::none;
  }
}

// How often the signal wait looks whether the start has ended.
constexpr auto kStartPoll = 50ms;

}  // namespace

// Pings the service manager's watchdog at half the interval it asked for.
class ServiceApplication::WatchdogPing {
 public:
  WatchdogPing() {
    std::uint64_t interval = 0;
    if (sd_watchdog_enabled(0, &interval) > 0 && interval > 0) {
      period_ = std::chrono::microseconds(interval / 2);
      due_ = std::chrono::steady_clock::now();
    }
  }

  bool enabled() const { return period_.count() > 0; }

  // How long a signal wait may last before the next ping is due.
  std::chrono::milliseconds untilDue() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_ - std::chrono::steady_clock::now());
    return std::max(left, 0ms);
  }

  // Pings when it is due and `progress()` holds.
  template <class Progress>
  void pingIfDue(Progress progress) {
    if (!enabled()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < due_) return;
    due_ = now + period_;
    if (progress()) sd_notify(0, "WATCHDOG=1");
  }

 private:
  std::chrono::microseconds period_{0};
  std::chrono::steady_clock::time_point due_{};
};

void ServiceApplication::blockControlSignals() {
  const auto set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void reportToSystemLog(std::string_view serviceName, std::string_view message) {
  std::cerr << message << std::endl;
  const std::string identity(serviceName);
  openlog(identity.c_str(), LOG_PID, LOG_DAEMON);
  syslog(LOG_ERR, "%.*s", static_cast<int>(message.size()), message.data());
  closelog();
}

int ServiceApplication::run(ServiceHandlers& handlers) {
  const auto set = controlSignals();
  blockControlSignals();

  // The start runs on a thread of its own so that this one keeps answering
  // signals; the thread inherits the blocked mask.
  std::atomic<bool> startEnded{false};
  std::string startFailure;
  bool startFailed = false;
  std::thread starter([&] {
    try {
      handlers.start();
    } catch (const std::exception& error) {
      startFailed = true;
      startFailure = error.what();
    } catch (...) {
      startFailed = true;
      startFailure = "unknown error";
    }
    startEnded = true;
  });

  WatchdogPing watchdog;
  bool pauseAsked = false;
  bool reloadAsked = false;
  bool stopAsked = false;
  while (!startEnded && !stopAsked) {
    // The start is bounded by the unit's own start time-out, not the watchdog.
    watchdog.pingIfDue([] { return true; });
    // Pause and continue during the start only set the state the service
    // enters once started.
    switch (
        controlAsked(waitForSignal(set, watchdog.enabled() ? std::min(kStartPoll, watchdog.untilDue()) : kStartPoll))) {
      case Control::stop:
        stopAsked = true;
        break;
      case Control::pause:
        pauseAsked = true;
        break;
      case Control::resume:
        pauseAsked = false;
        break;
      case Control::reload:
        reloadAsked = true;
        break;
      case Control::none:
        break;
    }
  }

  if (stopAsked && !startEnded) {
    sd_notify(0, "STOPPING=1\nSTATUS=Stopping during start");
    handlers.abandonStart();
    const auto deadline = std::chrono::steady_clock::now() + startAbandonWait_;
    while (!startEnded && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (!startEnded) {
      reportToSystemLog(serviceName_, "Stop requested during start; the start did not give up within " +
                                          std::to_string(startAbandonWait_.count()) +
                                          " ms, so the process ends without a clean stop");
      std::_Exit(1);
    }
  }
  starter.join();

  if (startFailed) {
    if (stopAsked) {
      reportToSystemLog(serviceName_, "Service stopped during start: " + startFailure);
      return 0;
    }
    reportToSystemLog(serviceName_, "Service failed on start: " + startFailure);
    sd_notifyf(0, "STATUS=Service failed on start: %s\nERRNO=%d", startFailure.c_str(), EINVAL);
    return 1;
  }
  if (stopAsked) {
    handlers.stop();
    return 0;
  }
  sd_notify(0, "READY=1\nSTATUS=Running");
  // What was read before the signal came (the HTTPS pair is read when the
  // service is made) may be older than what the signal asked for.
  if (reloadAsked) reload(handlers, false);
  if (pauseAsked) {
    sd_notify(0, "STATUS=Pausing");
    handlers.pause();
    sd_notify(0, "STATUS=Paused");
  }
  runControls(handlers, pauseAsked, watchdog);
  return 0;
}

void ServiceApplication::reload(ServiceHandlers& handlers, bool paused) {
  sd_notify(0, "RELOADING=1\nSTATUS=Reloading");
  if (!handlers.reload()) noteHangUp(serviceName_);
  sd_notify(0, paused ? "READY=1\nSTATUS=Paused" : "READY=1\nSTATUS=Running");
}

void ServiceApplication::runControls(ServiceHandlers& handlers, bool paused, WatchdogPing& watchdog) {
  const auto set = controlSignals();
  for (;;) {
    watchdog.pingIfDue([&handlers] { return handlers.makingProgress(); });
    const int signal = watchdog.enabled() ? waitForSignal(set, watchdog.untilDue()) : waitForSignal(set);
    switch (controlAsked(signal)) {
      case Control::stop:
        sd_notify(0, "STOPPING=1\nSTATUS=Stopping");
        handlers.stop();
        return;
      case Control::pause:
        if (!paused) {
          sd_notify(0, "STATUS=Pausing");
          handlers.pause();
          paused = true;
          sd_notify(0, "STATUS=Paused");
        }
        break;
      case Control::resume:
        if (paused) {
          sd_notify(0, "STATUS=Continuing");
          paused = !handlers.resume();
          sd_notify(0, paused ? "STATUS=Paused (continue failed; send it again to retry)" : "STATUS=Running");
        }
        break;
      case Control::reload:
        reload(handlers, paused);
        break;
      case Control::none:
        break;
    }
  }
}

}  // namespace korvo::platform
