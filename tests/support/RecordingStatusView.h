#pragma once
#include "configuration/StatusView.h"

#include <memory>
#include <mutex>
#include <vector>

// Records every call the site model makes on the status window, in order, and installs itself as
// the process's status window while it lives (installs none afterwards).
class RecordingStatusView : public StatusView {
public:
    enum class Call { UpdateMessageGrid, ResetDisplay, UpdateDynamicData, UpdateStaticData };
    struct Entry {
        Call call;
        const void *subject; // the transponder or device passed; null for none
    };

    static std::shared_ptr<RecordingStatusView> install()
    {
        auto view = std::make_shared<RecordingStatusView>();
        StatusView::setInstance(view);
        return view;
    }
    static void uninstall() { StatusView::setInstance(nullptr); }

    void UpdateMessageGrid(const Transponder *transponder) override
    {
        record(Call::UpdateMessageGrid, transponder);
    }
    void ResetDisplay() override { record(Call::ResetDisplay, nullptr); }
    void UpdateDynamicData(const DynamicSign *sign) override { record(Call::UpdateDynamicData, sign); }
    void UpdateStaticData(const StaticSign *sign) override { record(Call::UpdateStaticData, sign); }

    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // The subjects of the calls of one kind, in order.
    std::vector<const void *> subjects(Call call) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<const void *> result;
        for (const Entry &entry : m_entries)
            if (entry.call == call)
                result.push_back(entry.subject);
        return result;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    void record(Call call, const void *subject)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({call, subject});
    }

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};
