// The Varsel service API: the camera's side of the outside service host-communication
// process. Here the service is a substitute that lets the camera run without it: On, Off
// and Ready succeed, no service mode is active and the status is 1 (idle), and the status
// callback is called only when the host's end reports a status.
#pragma once

namespace Varsel {

// The service keeps the object handed to Ready and calls Status from its own context.
class StatusCallback {
public:
    virtual ~StatusCallback() = default;
    virtual void Status(int status) = 0;
};

int On();     // 0 success
int Off();    // 0 success
int Ready(StatusCallback* callback);  // 0 success
int GetSMode();   // non-zero while the service mode is active
int GetStatus();  // 1 idle

}  // namespace Varsel

// ---- the host's end (tests) ----------------------------------------------------------------------

void varsel_host_set_service_mode(bool on);
void varsel_host_set_status(int status);
// Calls the registered status callback; false when none is registered.
bool varsel_host_report_status(int status);
// Calls of On and Off since start.
int varsel_host_on_count();
int varsel_host_off_count();
