#pragma once
#include <cstdint>
#include <string>

// What a "Click Here" link of the event viewer may open. The target is text that a test script
// supplied, so it is never run: only a web page (http, https) or a document file is opened, and
// only after the engineer has confirmed it. A document is no program: not executable, not a
// desktop entry (which the desktop's opener would run) and not a shell or other script. What is
// opened is a private copy taken from the very file that was checked, so the file cannot be
// swapped between the check and the open.
struct EventLink {
    enum class Kind { Web, Document, Refused };

    Kind kind = Kind::Refused;
    // The URL to open ("file://" + absolute path for a document); empty when refused.
    std::string url;
    // The document's absolute path; empty for a web page.
    std::string path;
    // Why a target is refused, for the engineer.
    std::string reason;

    // The document's file as it was checked: a later copy must come from this same file.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    Identity identity;

    // An http or https URL, a file URL or an absolute path of an existing regular file that is
    // not executable, no desktop entry and no script; everything else is refused.
    static EventLink classify(const std::string &target);
    // The confirmation question shown before a link is opened.
    static std::string confirmationText(const EventLink &link);

    // A document: copies the checked file into a new folder of its own under folder (made private
    // to this user), keeping its name, and gives the copy's path. The file is read through one
    // descriptor that must still be the file that classify() checked, and the bytes copied are
    // checked again, so the copy holds what was checked. False, with error for the engineer, when
    // the file changed, is no longer a document, or the copy could not be written.
    bool copyChecked(const std::string &folder, std::string &copyPath, std::string &error) const;
};
