#pragma once
#include "core/events/EventLink.h"

// Opens what an event's "Click Here" link names, once the event viewer has checked and the
// engineer confirmed it. The program opens it with the desktop's handler; tests record it.
class EventLinkOpener {
public:
    virtual ~EventLinkOpener() = default;
    // A web page or a document, never anything else; false when it could not be opened.
    virtual bool openLink(const EventLink &link) = 0;
};

class QtEventLinkOpener : public EventLinkOpener {
public:
    bool openLink(const EventLink &link) override;
};
