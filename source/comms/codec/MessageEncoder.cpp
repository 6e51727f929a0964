/*
 * Keeps the output packet pointer; the default destructor never deletes it.
 */
#include "comms/codec/MessageEncoder.h"

MessageEncoder::MessageEncoder(DataPacket *output) : m_packet(output) {}

MessageEncoder::~MessageEncoder() = default;
