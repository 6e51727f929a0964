#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

// Files that are no data files, for the loaders to refuse.
namespace specialfiles {

// A FIFO with no writer, where a reader that opens it the blocking way would wait for ever. Every
// releaseAfterMs the guard lets such a reader go (it opens the write end and closes it, so the
// reader sees an empty file) and remembers that it had to; done() ends the watch.
class Fifo {
public:
    explicit Fifo(std::filesystem::path path, int releaseAfterMs = 5000) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_watch = std::thread([this, releaseAfterMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_wake.wait_for(lock, std::chrono::milliseconds(releaseAfterMs),
                                    [this] { return m_done; })) {
                // Succeeds only while a reader holds the FIFO open, waiting.
                const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_released = true;
                    ::close(fd);
                }
            }
        });
    }
    ~Fifo()
    {
        done();
        std::filesystem::remove(m_path);
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool made() const { return m_made; }
    const std::filesystem::path &path() const { return m_path; }
    std::string string() const { return m_path.string(); }

    // The reader has returned: true when it did so without being let go.
    bool done()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_watch.joinable())
            m_watch.join();
        return !m_released;
    }

private:
    std::filesystem::path m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_watch;
};

// A file of the given size that takes no room on the disk (all zero bytes).
inline bool makeHugeFile(const std::filesystem::path &path, long long bytes = 100LL * 1024 * 1024)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, bytes) == 0;
    ::close(fd);
    return ok;
}

} // namespace specialfiles
