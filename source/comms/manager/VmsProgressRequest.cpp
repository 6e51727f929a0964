/*
 * Posts the progress box's show and close requests to the Signaller's sink, and does nothing when
 * there is no sink.
 */
#include "comms/manager/VmsProgressRequest.h"

#include "core/settings/Signaller.h"

void VmsProgressRequest::show(int intervalMs)
{
    if (auto sink = Signaller::getSink())
        sink->post(WM_REQUEST_VMS_PROGRESS_SHOW, static_cast<intptr_t>(intervalMs), 0);
}

void VmsProgressRequest::close()
{
    if (auto sink = Signaller::getSink())
        sink->post(WM_REQUEST_VMS_PROGRESS_CLOSE, 0, 0);
}
