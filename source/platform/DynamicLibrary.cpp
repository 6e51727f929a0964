#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

DynamicLibrary::~DynamicLibrary() { close(); }

bool DynamicLibrary::open(const std::string &absolutePath)
{
    close();
    m_errorText.clear();
    // A name without a leading '/' would make dlopen search the library path or the working folder.
    if (absolutePath.empty() || absolutePath.front() != '/') {
        m_errorText = "not an absolute path: " + absolutePath;
        return false;
    }
    m_handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *error = ::dlerror();
        m_errorText = error ? error : "cannot open " + absolutePath;
        return false;
    }
    return true;
}

void DynamicLibrary::close()
{
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void *DynamicLibrary::symbol(const char *name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace platform
