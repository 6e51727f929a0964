#pragma once
#include <string>

namespace platform {

// A shared library opened at run time (dlopen with RTLD_NOW | RTLD_LOCAL). Only absolute paths are
// accepted, so the library is never found through a search path. Closing (or destroying) gives the
// reference back; the loader counts references held by several objects.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // Closes any library held, then opens `absolutePath`. False (with errorText) when the path is
    // not absolute or the loader refuses it.
    bool open(const std::string &absolutePath);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Address of an exported symbol, null when absent or when no library is open.
    void *symbol(const char *name) const;

    // The loader's text for the last failed open.
    const std::string &errorText() const { return m_errorText; }

private:
    void *m_handle = nullptr;
    std::string m_errorText;
};

} // namespace platform
