#pragma once
#include <QImage>

#include <memory>
#include <string>
#include <vector>

// Reads a picture file through the data-file checks: only a regular file is opened, and never in a
// way that waits, so a FIFO or a device in the picture's place is refused at once instead of
// holding the window. False, with the picture untouched, when there is no such file, it is refused,
// or it holds no picture; the callers say so in their own words.
bool readPictureFile(const std::string &path, QImage &picture);

// Reads the picture files (".bmp", any case) of the given folders ahead, on a thread of its own,
// while the caller goes on with other things: while it is in force, readPictureFile of one of them
// (by the same path) gives the picture read ahead, waiting for it if need be, instead of reading
// the file again. A file read ahead without a picture is read again by readPictureFile, which then
// refuses it as ever. One read-ahead is in force at a time (the start-up's); its end stops the
// thread and forgets the pictures.
class PictureReadAhead {
public:
    explicit PictureReadAhead(const std::vector<std::string> &folders);
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead &) = delete;
    PictureReadAhead &operator=(const PictureReadAhead &) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
