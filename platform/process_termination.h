#pragma once

#include "platform/process_list.h"

namespace korvo::platform {

// Ends `process` at once with SIGKILL (no chance to clean up, like a Windows
// TerminateProcess). The process is pinned with a pidfd and its program is
// checked again first, so a process id that was reused since the list was
// read is never signalled. False when the process is gone, runs another
// program now, or may not be signalled by this user.
bool terminateProcess(const ProcessEntry& process);

}  // namespace korvo::platform
