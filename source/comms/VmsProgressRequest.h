#pragma once
#include "core/NotificationSink.h"

#include <cstdint>

// Show the VMS progress box with an interval (wParam, in ms); the box posts WM_VMS_PROGRESS_ELAPSED
// when the interval has run.
constexpr uint32_t WM_REQUEST_VMS_PROGRESS_SHOW = WM_APP + 80;
// Close the VMS progress box at once; nothing is posted afterwards.
constexpr uint32_t WM_REQUEST_VMS_PROGRESS_CLOSE = WM_APP + 81;

// The mode managers show and close the VMS progress box from driver callbacks as well as from the
// GUI thread. A worker never touches a window, so both requests are posted to the main window
// through the Signaller's sink and carried out there.
class VmsProgressRequest {
public:
    static void show(int intervalMs);
    static void close();
};
