#pragma once
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

// The simulator's own binding of a built Halvern library, loaded from a path of the test's choice
// (so the tester side can run without the library while the devices still speak it).
class HalvernFrames {
public:
    using Bytes = std::vector<uint8_t>;

#ifdef QUARNEL_BIN_DIR
    static std::string builtLibrary()
    {
        return std::string(QUARNEL_BIN_DIR) + "/libhalvern.so";
    }
#endif

    explicit HalvernFrames(const std::string &libraryPath);
    bool isLoaded() const;

    // The Halvern frame of a plain message (header 0x80 0x02, no digest); empty on failure.
    Bytes wrap(const Bytes &plain) const;
    // The plain message of a frame; false when the library refuses it.
    bool unwrap(const Bytes &frame, Bytes &plain) const;

private:
    platform::DynamicLibrary m_library;
    void *m_wrap = nullptr;
    void *m_unwrap = nullptr;
};
