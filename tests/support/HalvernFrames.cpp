#include "support/HalvernFrames.h"

#include "comms/codec/IpMsgConverter.h"

namespace {
constexpr uint32_t bufferSize = 4096;
}

HalvernFrames::HalvernFrames(const std::string &libraryPath)
{
    if (m_library.open(libraryPath)) {
        m_wrap = m_library.symbol(IpMsgConverter::convertToIpMsgName);
        m_unwrap = m_library.symbol(IpMsgConverter::convertToPlainMsgName);
    }
}

bool HalvernFrames::isLoaded() const
{
    return m_wrap && m_unwrap;
}

HalvernFrames::Bytes HalvernFrames::wrap(const Bytes &plain) const
{
    if (!m_wrap)
        return {};
    Bytes out(bufferSize);
    uint32_t length = bufferSize;
    const auto function = reinterpret_cast<IpMsgConverter::ConvertToIpMsgFunction>(m_wrap);
    if (function(IpMsgConverter::defaultHeader1, IpMsgConverter::defaultHeader2, plain.data(),
                 static_cast<uint32_t>(plain.size()), out.data(), &length, 0) != 0)
        return {};
    out.resize(length);
    return out;
}

bool HalvernFrames::unwrap(const Bytes &frame, Bytes &plain) const
{
    if (!m_unwrap)
        return false;
    plain.assign(bufferSize, 0);
    uint32_t length = bufferSize;
    uint8_t header1 = 0, header2 = 0;
    const auto function = reinterpret_cast<IpMsgConverter::ConvertToPlainMsgFunction>(m_unwrap);
    if (function(frame.data(), static_cast<uint32_t>(frame.size()), &header1, &header2, plain.data(), &length,
                 0) != 0)
        return false;
    plain.resize(length);
    return true;
}
