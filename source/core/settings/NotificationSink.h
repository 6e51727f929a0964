#pragma once
#include <cstdint>

// Window message numbers of the application range.
constexpr uint32_t WM_APP = 0x8000;

// The channel from worker threads to the main window: a message number and two integers, posted
// (queued, the caller goes on) or sent (the caller waits for the window's answer). The GUI
// implements it with Qt events; tests use a recording sink.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual void post(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t send(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
};
