#include "platform/service_application.h"

#include <signal.h>
#include <syslog.h>
#include <systemd/sd-daemon.h>

#include <cerrno>
#include <exception>
#include <iostream>

namespace korvo::platform {
namespace {

sigset_t controlSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  return set;
}

int waitForSignal(const sigset_t& set) {
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  return signal;
}

}  // namespace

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
  try {
    handlers.start();
  } catch (const std::exception& error) {
    reportToSystemLog(serviceName_, std::string("Service failed on start: ") + error.what());
    sd_notifyf(0, "STATUS=Service failed on start: %s\nERRNO=%d", error.what(), EINVAL);
    return 1;
  }
  sd_notify(0, "READY=1\nSTATUS=Running");

  bool paused = false;
  for (;;) {
    switch (waitForSignal(set)) {
      case SIGTERM:
      case SIGINT:
        sd_notify(0, "STOPPING=1\nSTATUS=Stopping");
        handlers.stop();
        return 0;
      case SIGUSR1:
        if (!paused) {
          sd_notify(0, "STATUS=Pausing");
          handlers.pause();
          paused = true;
          sd_notify(0, "STATUS=Paused");
        }
        break;
      case SIGUSR2:
        if (paused) {
          sd_notify(0, "STATUS=Continuing");
          handlers.resume();
          paused = false;
          sd_notify(0, "STATUS=Running");
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace korvo::platform
