#pragma once
// What the unit says about itself: the status codes of its status reply and the
// device type of its identification reply.

#include <cstdint>

constexpr uint8_t STATUS_ONLINE = 82;  // ready; takes transfers
constexpr uint8_t STATUS_BUSY = 113;
constexpr uint8_t STATUS_SERVICE = 150;  // an override is on; still takes transfers
constexpr uint8_t DEVICE_TYPE_VORNEL = 2;
