#pragma once
#include "core/settings/Messages.h"

// The mode managers show and close the VMS progress box from driver callbacks as well as from the
// GUI thread. A worker never touches a window, so both requests are posted to the main window
// through the Signaller's sink (WM_REQUEST_VMS_PROGRESS_SHOW with the interval in ms,
// WM_REQUEST_VMS_PROGRESS_CLOSE) and carried out there.
class VmsProgressRequest {
public:
    static void show(int intervalMs);
    static void close();
};
