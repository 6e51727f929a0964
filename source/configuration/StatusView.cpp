/*
 * Holds the installed status view behind a mutex; each caller gets its own shared pointer, which
 * keeps the view alive while in use.
 */
#include "configuration/StatusView.h"

#include <mutex>

namespace {

std::mutex viewMutex;
std::shared_ptr<StatusView> installedView;

} // namespace

void StatusView::setInstance(std::shared_ptr<StatusView> view)
{
    std::lock_guard<std::mutex> lock(viewMutex);
    installedView = std::move(view);
}

std::shared_ptr<StatusView> StatusView::getInstance()
{
    std::lock_guard<std::mutex> lock(viewMutex);
    return installedView;
}
