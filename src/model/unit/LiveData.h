#pragma once
// The unit's live values as last decoded from its status, identification and
// debug replies; a plain record copied whole.

#include <cstdint>

#include "model/unit/UnitStatus.h"

struct LiveData {
    uint8_t status = 0;
    int16_t pos_L = 0;
    int16_t pos_F = 0;
    uint16_t val_n = 0;
    uint16_t val_a = 0;
    uint16_t val_A = 0;
    uint16_t val_b = 0;
    uint16_t val_B = 0;
    int16_t val_s = 0;
    int16_t val_c = 0;
    uint16_t val_M = 0;
    uint16_t out_C = 0;
    uint16_t val_D = 0;
    uint8_t val_g = 0;
    uint16_t override_word = 0;
    uint8_t device_type = 0;
    uint8_t fw_version[3] = {0, 0, 0};
};
