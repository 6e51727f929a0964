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
//
// Where no desktop is detected, xdg-open runs the viewer in its own place and ends only when the
// viewer closes, with the viewer's exit status. So the outcome is judged from what the opener
// reports while it looks for a program (no program for the file, the file missing, the opener
// missing): an opener still running after a short while has started a program that opened the
// file, and whatever it ends with later is not told.
class DocumentOpener {
public:
    // Looked up on PATH, as a shell would.
    static constexpr const char *program = "xdg-open";
    // How long after its start an opener that has not ended counts as having opened the file.
    static constexpr int defaultSettleMs = 3000;

    using Failed = std::function<void(const std::string &reason)>;

    explicit DocumentOpener(int settleMs = defaultSettleMs);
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

    // Openers that have not ended yet, whether or not they are judged.
    std::size_t running() const { return m_running.size(); }
    // Openers whose outcome is not known yet: neither ended nor running past the short while.
    std::size_t undecided() const;

private:
    struct Opening {
        QProcess *process;
        Failed failed;
        bool decided = false;
    };
    Opening *find(const QProcess *process);
    // The opener has ended: forgotten, and failed told the reason unless it opened the path or
    // its outcome was already decided.
    void ended(QProcess *process, const std::string &reason);
    // The opener has run past the short while: what it later ends with is not told.
    void settled(QProcess *process);

    int m_settleMs;
    std::vector<Opening> m_running;
    std::vector<std::unique_ptr<QProcess>> m_ended;
    // What is told is told from the event loop, and not at all once the opener has gone.
    std::unique_ptr<QObject> m_context;
};
