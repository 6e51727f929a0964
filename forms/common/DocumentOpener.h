#pragma once
#include <string>

// Opens a file, a folder or a web page with the program the desktop opens it with, found as the
// desktops' own openers find it, through GLib's GIO: a file's content type from the shared MIME
// database (a folder is "inode/directory"), a web page's type from its scheme
// ("x-scheme-handler/https"), then the default application for that type from the applications'
// desktop entries and their registrations (mimeapps.list, the index mimeinfo.cache); where these
// name none, an installed application whose entry lists the type and that no mimeapps.list removes
// from it. The program's command line from its entry is started detached with the absolute path or
// the URL, in a terminal emulator when the entry asks for a terminal, in a session of its own (it
// outlives us and our terminal, and a Ctrl+C there does not reach it), with an empty standard
// input and none of our descriptors beyond the standard ones.
//
// Judged as the shell's open is, by whether a program was started, never by time: it is opened
// once the program has started, and whatever the program does later (an exit with an error too) is
// its own. No program for the type, a registered program that cannot be started (its program
// missing or not executable, its command line unreadable), a missing file, or a program that needs
// a terminal where there is no terminal emulator is told at once. The lookup and the start take
// milliseconds, so the GUI thread calls it directly.
class DocumentOpener {
public:
    // Starts the program for the path. Empty when it started; else why nothing opens the path, in
    // the engineer's words. kind names the program it needs ("PDF viewer").
    static std::string open(const std::string &path, const std::string &kind);
    // The same for a web page (an http or https URL), with the desktop's handler of its scheme.
    static std::string openWebPage(const std::string &url, const std::string &kind);
};
