#pragma once
#include <string>

// The question which package or script file of a folder to take (the file information viewer).
// The program asks its dialog; tests answer.
class FileChooser {
public:
    enum Result { NoneFound, Cancelled, Chosen };

    virtual ~FileChooser() = default;
    // Lists the files of the folder (and its sub-folders) that end in the extension under the
    // caption; on Chosen, file is the path to load.
    virtual Result chooseFile(const std::string &caption, const std::string &folder,
                              const std::string &extension, std::string &file) = 0;
};
