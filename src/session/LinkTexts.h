#pragma once
// Texts the link shows to the user, exactly as the unit's users know them.

#include "model/unit/UnitMessages.h"

inline constexpr char TEXT_OFFLINE[] = "Offline";
inline constexpr char TEXT_ONLINE[] = "Online";
inline constexpr char TEXT_BUSY[] = "Busy";
inline constexpr char TEXT_SERVICE[] = "Service";
inline constexpr char TEXT_ERROR[] = "Error";
inline constexpr char TEXT_COM_ERROR[] = "COM Error";
inline constexpr char TEXT_WRONG_DEVICE[] = "Wrong device!";
inline constexpr char TEXT_ERR_CAL[] = "Err Cal";
inline constexpr char TEXT_RECEIVING[] = "Receiving";        // the unit receives: writes
inline constexpr char TEXT_TRANSMITTING[] = "Transmitting";  // the unit transmits: reads

// A command given while the unit answered, whose run had not started when the line went quiet.
inline constexpr char MSG_REQUEST_DROPPED[] =
    "Vornel is not ready: the line went quiet before the command could start.\nNothing was sent; give it again "
    "once the unit is Online.";

// Port lost while sending / while receiving.
inline constexpr char MSG_SEND_PORT_ERROR[] = "COM port error";
inline constexpr char MSG_RECV_PORT_ERROR[] = "COM Port Error";
inline constexpr char MSG_CONNECT_FAILED[] =
    "COM Port error!\nIt has not been possible to connect to the selected port\n"
    "The selected COM port either does not exist or is occupied by another program\n"
    "Please select the correct port";
