#include "forms/common/DocumentOpener.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {

// xdg-open's exit codes.
constexpr int syntaxError = 1;
constexpr int fileMissing = 2;
constexpr int noProgram = 3;
constexpr int actionFailed = 4;

} // namespace

DocumentOpener::DocumentOpener(int settleMs) : m_settleMs(settleMs), m_context(std::make_unique<QObject>()) {}

DocumentOpener::~DocumentOpener()
{
    for (const Opening &opening : m_running) {
        QObject::disconnect(opening.process, nullptr, nullptr, nullptr);
        opening.process->kill();
        // Killed, it is gone at once; the wait only reaps it.
        opening.process->waitForFinished(1000);
        delete opening.process;
    }
}

void DocumentOpener::open(const std::string &path, const std::string &kind, Failed failed)
{
    m_ended.clear();
    auto *process = new QProcess;
    // The program it starts may live on after the opener has ended: it gets no pipe of ours that
    // could close under it, and its complaints go where ours go.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_running.push_back({process, std::move(failed)});
    QObject::connect(process, &QProcess::started, [this, process] {
        // The timer goes with the process, so it never fires for another.
        QTimer::singleShot(m_settleMs, process, [this, process] { settled(process); });
    });
    QObject::connect(process, &QProcess::finished,
                     [this, process, kind](int code, QProcess::ExitStatus status) {
                         ended(process, status == QProcess::CrashExit
                                            ? std::string(program) + " stopped before it had opened it."
                                            : exitReason(code, kind));
                     });
    QObject::connect(process, &QProcess::errorOccurred, [this, process](QProcess::ProcessError error) {
        // The other errors end in finished.
        if (error == QProcess::FailedToStart)
            ended(process, notInstalledReason());
    });
    process->start(QString::fromLatin1(program), QStringList{QFile::decodeName(path.c_str())});
}

std::size_t DocumentOpener::undecided() const
{
    return static_cast<std::size_t>(
        std::count_if(m_running.begin(), m_running.end(), [](const Opening &o) { return !o.decided; }));
}

DocumentOpener::Opening *DocumentOpener::find(const QProcess *process)
{
    const auto found = std::find_if(m_running.begin(), m_running.end(),
                                    [process](const Opening &o) { return o.process == process; });
    return found == m_running.end() ? nullptr : &*found;
}

void DocumentOpener::settled(QProcess *process)
{
    if (Opening *opening = find(process))
        opening->decided = true;
}

void DocumentOpener::ended(QProcess *process, const std::string &reason)
{
    Opening *opening = find(process);
    if (!opening)
        return;
    const bool tell = !opening->decided && !reason.empty() && opening->failed;
    const Failed failed = std::move(opening->failed);
    m_running.erase(m_running.begin() + (opening - m_running.data()));
    // Not deleted inside its own signal: it goes with the next opening, or with the opener.
    m_ended.emplace_back(process);
    if (tell)
        QTimer::singleShot(0, m_context.get(), [failed, reason] { failed(reason); });
}

std::string DocumentOpener::exitReason(int exitCode, const std::string &kind)
{
    switch (exitCode) {
    case 0:
        return std::string();
    case syntaxError:
        return std::string(program) + " did not take the request (exit code 1).";
    case fileMissing:
        return std::string(program) + " did not find it.";
    case noProgram:
        return "No " + kind + " is installed: " + program + " found no program that opens it.";
    case actionFailed:
        return "The " + kind + " did not open it: " + program + " reports that the action failed.";
    default:
        return std::string(program) + " ended with exit code " + std::to_string(exitCode) + ".";
    }
}

std::string DocumentOpener::notInstalledReason()
{
    return std::string(program) +
           ", which hands files and folders to the desktop's programs, is not installed (Debian package "
           "xdg-utils).";
}
