#pragma once
// Who works with the unit and where: the operating system's user name and the
// computer's name, as every session-log event names them.

#include <string>

#include "model/record/SessionEvent.h"

// This computer's, found from the system (posix: the user database, else the
// login name; the host name. Windows: GetUserNameW, GetComputerNameExW); a
// name the system does not give is empty.
Workstation ThisWorkstation();
