#pragma once
#include <string>

// What a "Click Here" link of the event viewer may open. The target is text that a test script
// supplied, so it is never run: only a web page (http, https) or a document file is opened, and
// only after the engineer has confirmed it.
struct EventLink {
    enum class Kind { Web, Document, Refused };

    Kind kind = Kind::Refused;
    // The URL to open ("file://" + absolute path for a document); empty when refused.
    std::string url;
    // The document's absolute path; empty for a web page.
    std::string path;
    // Why a target is refused, for the engineer.
    std::string reason;

    // An http or https URL, a file URL or an absolute path of an existing regular file that is
    // not executable; everything else is refused.
    static EventLink classify(const std::string &target);
    // The confirmation question shown before a link is opened.
    static std::string confirmationText(const EventLink &link);
};
