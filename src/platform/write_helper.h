// The helper thread of writing behind (write_behind.cpp), as the backends see
// it: each backend decides whether a WriteBehind gets one.
#pragma once

#include "platform/platform.h"

namespace platform {

// Starts a helper thread; nullptr when it cannot be started.
WriteHelper* start_write_helper();
// The backend's helper for a WriteBehind being started: start_write_helper's,
// or nullptr where the backend makes writes at once.
WriteHelper* backend_write_helper();

}  // namespace platform
