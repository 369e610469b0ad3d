// The status the watchdog reports to the service manager: running, paused (SIGTSTP) or
// stopping. Pausing changes nothing but this status: the watching goes on.
//
// Under systemd (NotifyAccess=main in the unit) the status is sent as "STATUS=<text>" to
// the socket named by NOTIFY_SOCKET and shown by `systemctl status`; without that
// variable there is nowhere to report it and it is only kept.
//
// Used by the watchdog's loop thread only.
#pragma once

#include <string>

namespace vonel::servvonel {

enum class ServiceState { kRunning, kPaused, kStopping };

// The text shown for a state.
const char* StateText(ServiceState state);

class ServiceStatus {
 public:
  // Reads NOTIFY_SOCKET once.
  ServiceStatus();
  ~ServiceStatus();
  ServiceStatus(const ServiceStatus&) = delete;
  ServiceStatus& operator=(const ServiceStatus&) = delete;

  // Sets and reports the state (reported again when unchanged: the manager may ask).
  void Set(ServiceState state);
  ServiceState state() const { return state_; }

 private:
  ServiceState state_ = ServiceState::kRunning;
  std::string socket_path_;  // empty: no manager to tell
  int fd_ = -1;
};

}  // namespace vonel::servvonel
