#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QProcess;

// Hands a file or folder to the desktop's opener, xdg-open, which finds the program for it (a PDF
// viewer, a text viewer, a file manager). The opener runs as a process of its own and its end is
// heard when it comes, so the window goes on meanwhile; an opener that could not open the file,
// or that is not installed, is told with the reason in the engineer's words.
class DocumentOpener {
public:
    // Looked up on PATH, as a shell would.
    static constexpr const char *program = "xdg-open";

    using Failed = std::function<void(const std::string &reason)>;

    DocumentOpener();
    // An opener still running is ended without a word: nothing is told once its window has gone.
    ~DocumentOpener();
    DocumentOpener(const DocumentOpener &) = delete;
    DocumentOpener &operator=(const DocumentOpener &) = delete;

    // Opens the path; failed is called later, from this thread's event loop, when it could not be
    // opened. kind names the program it needs ("PDF viewer").
    void open(const std::string &path, const std::string &kind, Failed failed);

    // Why nothing opened, after the opener ended with that exit code.
    static std::string exitReason(int exitCode, const std::string &kind);
    // Why nothing opened when the opener could not be started at all.
    static std::string notInstalledReason();

    // Openers that have not ended yet.
    std::size_t running() const { return m_running.size(); }

private:
    // The opener has ended: forgotten, and failed told the reason unless it opened the path.
    void ended(QProcess *process, const Failed &failed, const std::string &reason);

    std::vector<QProcess *> m_running;
    std::vector<std::unique_ptr<QProcess>> m_ended;
    // What is told is told from the event loop, and not at all once the opener has gone.
    std::unique_ptr<QObject> m_context;
};
