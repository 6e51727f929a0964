/*
 * Default behaviour of a link's frames: no Status Reply of the devices' own, multi-messages sent a
 * part at a time, and the fast-poll pause taken from the configuration.
 */
#include "comms/manager/BasicModeFrames.h"

BasicModeFrames::~BasicModeFrames() = default;

#include "core/settings/Configuration.h"

bool BasicModeFrames::sendsStatusOfItsOwn() const
{
    return false;
}

bool BasicModeFrames::sendsWholeMultiMessages() const
{
    return false;
}

void BasicModeFrames::wholeMultiMessage(uint8_t, const std::string &, bool) {}

int BasicModeFrames::fastPollInterDelay() const
{
    return Configuration::getInstance()->getFastPollInterDelay();
}
