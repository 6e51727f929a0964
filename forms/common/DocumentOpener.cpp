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

DocumentOpener::DocumentOpener() : m_context(std::make_unique<QObject>()) {}

DocumentOpener::~DocumentOpener()
{
    for (QProcess *process : m_running) {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->kill();
        // Killed, it is gone at once; the wait only reaps it.
        process->waitForFinished(1000);
        delete process;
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
    m_running.push_back(process);
    QObject::connect(
        process, &QProcess::finished, [this, process, kind, failed](int code, QProcess::ExitStatus status) {
            ended(process, failed,
                  status == QProcess::CrashExit ? std::string(program) + " stopped before it had opened it."
                                                : exitReason(code, kind));
        });
    QObject::connect(process, &QProcess::errorOccurred,
                     [this, process, failed](QProcess::ProcessError error) {
                         // The other errors end in finished.
                         if (error == QProcess::FailedToStart)
                             ended(process, failed, notInstalledReason());
                     });
    process->start(QString::fromLatin1(program), QStringList{QFile::decodeName(path.c_str())});
}

void DocumentOpener::ended(QProcess *process, const Failed &failed, const std::string &reason)
{
    const auto found = std::find(m_running.begin(), m_running.end(), process);
    if (found == m_running.end())
        return;
    m_running.erase(found);
    // Not deleted inside its own signal: it goes with the next opening, or with the opener.
    m_ended.emplace_back(process);
    if (!reason.empty() && failed)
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
