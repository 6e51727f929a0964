#pragma once
#include <QImage>

#include <string>

// Reads a picture file through the data-file checks: only a regular file is opened, and never in a
// way that waits, so a FIFO or a device in the picture's place is refused at once instead of
// holding the window. False, with the picture untouched, when there is no such file, it is refused,
// or it holds no picture; the callers say so in their own words.
bool readPictureFile(const std::string &path, QImage &picture);
