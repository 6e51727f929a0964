#pragma once
#include <memory>
#include <mutex>

// The one installed implementation of an interface that the engine asks the windows through: the
// GUI installs its window, tests install a recording fake, and with none installed the engine
// takes the interface's own answer for "no window".
template <class View> class InstalledView {
public:
    static void setInstance(std::shared_ptr<View> view)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_view = std::move(view);
    }
    static std::shared_ptr<View> getInstance()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_view;
    }

protected:
    ~InstalledView() = default;

private:
    inline static std::mutex s_mutex;
    inline static std::shared_ptr<View> s_view;
};
