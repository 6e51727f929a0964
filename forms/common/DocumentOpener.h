#pragma once
#include <string>

// Opens a file or folder with the program the desktop opens its type with, found as the desktops'
// own openers find it, through GLib's GIO: the file's content type from the shared MIME database
// (a folder is "inode/directory"), then the default application for that type from the
// applications' desktop entries and their registrations (mimeapps.list, the index mimeinfo.cache);
// where these name none, an installed application whose entry lists the type. The program's command
// line from its entry is started detached with the file, in a terminal emulator when the entry asks
// for a terminal.
//
// Judged as the shell's open is, by whether a program was started, never by time: the file is
// opened once the program has started, and whatever the program does later (an exit with an error
// too) is its own. No program for the type, a missing file, or a program that cannot be started (or
// that needs a terminal where there is no terminal emulator) is told at once. The lookup and the
// start take milliseconds, so the GUI thread calls it directly.
class DocumentOpener {
public:
    // Starts the program for the path. Empty when it started; else why nothing opens the path, in
    // the engineer's words. kind names the program it needs ("PDF viewer").
    static std::string open(const std::string &path, const std::string &kind);
    // The desktop entry id ("org.gnome.Evince.desktop") of the program that opens the path; empty
    // when there is none or nothing is at the path.
    static std::string programFor(const std::string &path);
};
