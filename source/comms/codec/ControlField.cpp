/*
 * Maps raw control bytes of the five-byte protocol to the ControlField codes through a 256-entry
 * table built at compile time, and gives each code its display name. The lookup never branches on
 * the byte; the table alone decides whether a byte is legal.
 */
#include "comms/codec/ControlField.h"

#include <array>

namespace {

// Every slot starts as CF_ILLEGAL and each listed code is then written at its own index, so a byte
// maps to itself only when it is a listed code: 0x22 gives CF_STATUS_REQUEST, 0x28 gives
// CF_ILLEGAL.
constexpr std::array<ControlField, 256> makeControlFieldTable()
{
    std::array<ControlField, 256> table{};
    for (auto &entry : table)
        entry = CF_ILLEGAL;
    for (ControlField field : allControlFields)
        if (field != CF_ILLEGAL)
            table[static_cast<size_t>(field)] = field;
    return table;
}

constexpr std::array<ControlField, 256> controlFieldTable = makeControlFieldTable();

} // namespace

ControlField toControlField(uint8_t controlByte)
{
    // A uint8_t index can only be 0 to 255, so it always falls inside the table and needs no range
    // check.
    return controlFieldTable[controlByte];
}

const char *controlFieldName(int controlField)
{
    switch (controlField) {
    case CF_SET:
        return "Set";
    case CF_ACKNOWLEDGEMENT:
        return "Acknowledgement";
    case CF_STATUS_REQUEST:
        return "Status Request";
    case CF_STATUS_REPLY:
        return "Status Reply";
    case CF_TEST:
        return "Test";
    case CF_REQUEST_TEST_RESULT:
        return "Request Test Result";
    case CF_TEST_RESULT:
        return "Test Result";
    case CF_FLASHER_SYNCHRONISATION:
        return "Flasher Synchronisation";
    case CF_LUMINANCE:
        return "Luminance";
    case CF_MULTI_MESSAGE_INCOMPLETE:
        return "Multi-Message (Incomplete)";
    case CF_MULTI_MESSAGE_COMPLETE:
        return "Multi-Message (Complete)";
    case CF_DEVICE_MODIFICATION_REQUEST:
        return "Device Modification Request";
    case CF_DEVICE_MODIFICATION_REPLY:
        return "Device Modification Reply";
    default:
        return "Illegal";
    }
}
