#pragma once
#include "comms/codec/Nmcs2FrameDescriber.h"
#include "core/log/DeviceDescription.h"

#include <memory>
#include <string>

// The frame describer the program gives its logger.
inline std::shared_ptr<const FrameDescriber> nmcs2Describer()
{
    return std::make_shared<const Nmcs2FrameDescriber>();
}
