#include "components/PictureFile.h"

#include "platform/DataFile.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

struct PictureReadAhead::State {
    std::mutex mutex;
    std::condition_variable done;
    // Every file to be read, by path: empty until it has been read, then its picture (null when
    // it held none).
    std::map<std::string, std::optional<std::unique_ptr<QImage>>> files;
    bool stop = false;
    std::thread thread;
};

namespace {

std::mutex g_aheadMutex;
std::shared_ptr<PictureReadAhead::State> g_ahead;

bool readFile(const std::string &path, QImage &picture)
{
    std::string data;
    std::string error;
    if (platform::DataFile::read(path, data, error) != platform::DataFile::Status::Opened)
        return false;
    QImage read;
    if (!read.loadFromData(reinterpret_cast<const uchar *>(data.data()), static_cast<int>(data.size())) ||
        read.isNull())
        return false;
    picture = std::move(read);
    return true;
}

bool isPictureName(const std::string &name)
{
    static const std::string ending = ".bmp";
    if (name.size() <= ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The picture read ahead for the path: true with the picture when there is one; false when the
// path is not read ahead or held no picture.
bool takeReadAhead(const std::string &path, QImage &picture)
{
    std::shared_ptr<PictureReadAhead::State> state;
    {
        std::lock_guard<std::mutex> lock(g_aheadMutex);
        state = g_ahead;
    }
    if (!state)
        return false;
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto found = state->files.find(path);
    if (found == state->files.end())
        return false;
    state->done.wait(lock, [&] { return found->second.has_value() || state->stop; });
    if (!found->second.has_value() || !*found->second)
        return false;
    // Shared, not copied: the picture's data stays one until either side changes it.
    picture = **found->second;
    return true;
}

} // namespace

bool readPictureFile(const std::string &path, QImage &picture)
{
    return takeReadAhead(path, picture) || readFile(path, picture);
}

PictureReadAhead::PictureReadAhead(const std::vector<std::string> &folders)
    : m_state(std::make_shared<State>())
{
    std::vector<std::string> order;
    for (const std::string &folder : folders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (isPictureName(it->path().filename().string()) &&
                m_state->files.emplace(it->path().string(), std::nullopt).second)
                order.push_back(it->path().string());
    }
    {
        std::lock_guard<std::mutex> lock(g_aheadMutex);
        g_ahead = m_state;
    }
    m_state->thread = std::thread([state = m_state.get(), order = std::move(order)] {
        for (const std::string &path : order) {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->stop)
                    return;
            }
            auto picture = std::make_unique<QImage>();
            if (!readFile(path, *picture))
                picture.reset();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->files[path] = std::move(picture);
            state->done.notify_all();
        }
    });
}

PictureReadAhead::~PictureReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(g_aheadMutex);
        if (g_ahead == m_state)
            g_ahead.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
        m_state->done.notify_all();
    }
    m_state->thread.join();
}
