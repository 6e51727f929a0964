#pragma once
#include "core/events/EventLink.h"

#include <string>
#include <vector>

// Opens what an event's "Click Here" link names, once the event viewer has checked and the
// engineer confirmed it. The program opens it with the desktop's program for it; tests record it.
class EventLinkOpener {
public:
    virtual ~EventLinkOpener() = default;
    // A web page or a document, never anything else; false, with error for the engineer, when it
    // could not be opened.
    virtual bool openLink(const EventLink &link, std::string &error) = 0;
};

// Starts the desktop's handler of web pages (http, https) with a web page, and the desktop's
// program for a document's type with a private copy of the checked file (EventLink::copyChecked),
// through DocumentOpener, as the main window opens its help files: at once, and when nothing was
// started the error says why. The copies lie in folders of this user's own and go when the opener
// goes, or at once when nothing opened them.
class QtEventLinkOpener : public EventLinkOpener {
public:
    QtEventLinkOpener();
    ~QtEventLinkOpener() override;
    QtEventLinkOpener(const QtEventLinkOpener &) = delete;
    QtEventLinkOpener &operator=(const QtEventLinkOpener &) = delete;

    bool openLink(const EventLink &link, std::string &error) override;

private:
    // Where the copies' folders are made: the user's runtime folder, else the temporary folder.
    std::string m_copyFolder;
    std::vector<std::string> m_copies;
};
