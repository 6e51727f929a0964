/*
 * Loads the Halvern library by absolute path from the program's folder and looks up its wrap and
 * unwrap functions. It calls them with a stack buffer the size of a DataPacket. Both conversions
 * clear their output first and fail without a new error text when the library is not open. A
 * missing function or a non-zero library result records an error text. finish copies the produced
 * bytes only after checking the claimed length against the packet capacity.
 */
#include "comms/codec/IpMsgConverter.h"

#include "platform/ProgramFolder.h"
#include "platform/Trace.h"

#include <filesystem>
#include <system_error>

namespace {

const char *const textNotFound = "Error - libhalvern.so not found";
const char *const textNoWrapFunction = "Error - DLL function convertToIpMsg not found";
const char *const textNoUnwrapFunction = "Error - DLL function convertToPlainMsg not found";
const char *const textNoMemory = "Error - Not enough memory space is allocated";
const char *const textInvalidInput = "Error - Input message is invalid";
const char *const textLengthError = "Error - IP message header length error";
const char *const textInvalidMd5 = "Error - Invalid MD5";
const char *const textDelimiter = "Error - Input message delimiter";
const char *const textUnknown = "Error - Unknown error code";

// Codes 4 and 5 have a meaning only when unwrapping, so a wrap returning them reads as unknown.
// For example, 4 gives "Invalid MD5" for an unwrap but "Unknown error code" for a wrap.
const char *resultText(int32_t result, bool unwrapping)
{
    switch (result) {
    case 1:
        return textNoMemory;
    case 2:
        return textInvalidInput;
    case 3:
        return textLengthError;
    case 4:
        return unwrapping ? textInvalidMd5 : textUnknown;
    case 5:
        return unwrapping ? textDelimiter : textUnknown;
    default:
        return textUnknown;
    }
}

std::string libraryPath()
{
    // Always absolute: the loader must never look the library up through a search path, also
    // when the program's folder is given as a relative QUARNEL_HOME.
    std::error_code ec;
    std::filesystem::path path =
        std::filesystem::absolute(platform::programPath(IpMsgConverter::libraryFileName), ec);
    // When the absolute path cannot be formed, the result is empty rather than a relative path.
    return ec ? std::string() : path.lexically_normal().string();
}

} // namespace

IpMsgConverter::IpMsgConverter() { load(); }

IpMsgConverter::~IpMsgConverter() { unload(); }

void IpMsgConverter::load()
{
    // Unloading first lets load run again on a loaded object without keeping the old handle or
    // stale function pointers.
    unload();
    if (!m_library.open(libraryPath())) {
        m_errorText = textNotFound;
        // Nothing goes over IP without it: the engineer hears why.
        platform::warn(std::string(libraryFileName) + " cannot be loaded, so nothing is sent or decoded over IP: " +
                       m_library.errorText());
        return;
    }
    // A missing symbol leaves its pointer null while the library stays open, so only the
    // conversion that needs it fails, with its own text.
    m_convertToIpMsg = reinterpret_cast<ConvertToIpMsgFunction>(m_library.symbol(convertToIpMsgName));
    m_convertToPlainMsg =
        reinterpret_cast<ConvertToPlainMsgFunction>(m_library.symbol(convertToPlainMsgName));
}

void IpMsgConverter::unload()
{
    m_convertToIpMsg = nullptr;
    m_convertToPlainMsg = nullptr;
    m_library.close();
}

bool IpMsgConverter::wrapMessage(uint8_t header1, uint8_t header2, const DataPacket &plainMessage,
                                 DataPacket &ipMessage, bool digest)
{
    ipMessage.clear();
    // No error text is set here; when opening fails, load records it.
    if (!m_library.isOpen())
        return false;
    if (!m_convertToIpMsg) {
        m_errorText = textNoWrapFunction;
        return false;
    }
    uint8_t buffer[DataPacket::bufferSize] = {};
    // The length is in and out: the library receives the room offered, the frame limit, and finish
    // takes the value afterwards as the bytes produced.
    uint32_t length = maxFrameLength;
    const int32_t result = m_convertToIpMsg(header1, header2, plainMessage.getData(),
                                            static_cast<uint32_t>(plainMessage.getLength()), buffer, &length,
                                            digest ? 1 : 0);
    return finish(result, length, buffer, ipMessage, false);
}

bool IpMsgConverter::unwrapMessage(const DataPacket &ipMessage, DataPacket &plainMessage, uint8_t &header1,
                                   uint8_t &header2, bool digest)
{
    plainMessage.clear();
    if (!m_library.isOpen())
        return false;
    if (!m_convertToPlainMsg) {
        m_errorText = textNoUnwrapFunction;
        return false;
    }
    uint8_t buffer[DataPacket::bufferSize] = {};
    // The unwrap gets the same room, a packet's capacity.
    uint32_t length = DataPacket::capacity;
    const int32_t result =
        m_convertToPlainMsg(ipMessage.getData(), static_cast<uint32_t>(ipMessage.getLength()), &header1,
                            &header2, buffer, &length, digest ? 1 : 0);
    return finish(result, length, buffer, plainMessage, true);
}

bool IpMsgConverter::finish(int32_t result, uint32_t producedLength, const uint8_t *buffer,
                            DataPacket &output, bool unwrapping)
{
    if (result != 0) {
        m_errorText = resultText(result, unwrapping);
        return false;
    }
    // A library that claims more than the capacity it was given must not make us read past the
    // buffer or hand on a cut message.
    if (producedLength > static_cast<uint32_t>(DataPacket::capacity)) {
        m_errorText = textNoMemory;
        return false;
    }
    // The calling conversion cleared the output, so after this append it holds only this result.
    output.appendBytes(buffer, static_cast<int>(producedLength));
    return true;
}
