#pragma once
#include <span>
#include <string>

// The program's LOG folder and the files the loggers append to in it. Texts are written the way a
// text-mode stream of the other platform writes them, every "\n" as "\r\n", so that the files stay
// interchangeable with those recorded there. Each append opens, writes and closes the file, so a
// file moved or deleted between two entries is simply begun again.
class LogFolder {
public:
    // A log file moves on to its next part once it has grown past this many bytes.
    static constexpr long long rotationSize = 2'000'000;

    // The LOG folder under the program's folder.
    static std::string path();

    // Every "\n" of the text as "\r\n" (a "\r\n" already in the text becomes "\r\r\n", as the other
    // platform's text-mode streams wrote it).
    static std::string toFileText(const std::string &text);

    // Appends the texts in order, with their line ends translated, to the named file in the LOG
    // folder, which is created when missing. Returns the size of the file after the write, or -1
    // when the file could not be opened or written; error then tells why, and the file is as it was
    // before the call. Each text is translated only as it is written, so a file that cannot be
    // opened costs nothing however much waits to be written.
    static long long append(const std::string &fileName, std::span<const std::string> texts,
                            std::string &error);
    static long long append(const std::string &fileName, const std::string &text, std::string &error)
    {
        return append(fileName, std::span<const std::string>(&text, 1), error);
    }

    // The name of the next part: the "(part).LOG" in the name becomes "(part + 1).LOG" and part is
    // incremented.
    static std::string nextPartName(const std::string &fileName, int &part);

    // "<prefix>YYYY_MM_DD_hh_mm_ss(part).LOG" for the local time now.
    static std::string datedName(const char *prefix, int part);
};
