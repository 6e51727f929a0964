#include "comms/manager/BasicModeFrames.h"

BasicModeFrames::~BasicModeFrames() = default;
