#pragma once
#include <string>

// The log viewer's file: its text and its name as the caption shows it.
namespace LogViewerFile {

// The file name without its folder.
std::string fileNamePart(const std::string &path);
// "Log Viewer - <file name>".
std::string caption(const std::string &fileName);
// The file's bytes with CR, LF and CR LF each ending one line (lines joined with LF); false when
// the path is no readable regular file or one far larger than any log.
bool read(const std::string &path, std::string &text);

} // namespace LogViewerFile
