#pragma once
// The file that keeps the COM numbers given to serial adapters, so that an
// adapter keeps its number across restarts and re-plugs. It lives apart from
// the window's "vornel.ini", which is rewritten with one key at every exit.
//
//   [COM PORTS]
//   COM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0

#include <map>
#include <string>

#include "model/unit/ComNumber.h"

inline constexpr char COM_MAP_FILE[] = "ports.ini";
inline constexpr char COM_MAP_SECTION[] = "COM PORTS";

// The file in the user's settings folder; "" when there is none.
std::string DefaultComMapPath();

// Reads the numbers kept in `path`. A missing file is an empty map and no
// error. Keys other than COM1..COM16 and empty values are left out. False
// (with `error`) when the file is there but cannot be read.
bool LoadComMap(const std::string& path, ComNumberMap* map, std::string* error);

// Replaces the numbers kept in `path` with `map` (creating its folder when
// missing). Every other line of the file (comments, other sections, other keys)
// is kept as it was, with the system's line end (SystemLineEnd); the old file
// stays whole on failure, and one that cannot be read is not written over.
// False with `error` then.
bool SaveComMap(const std::string& path, const ComNumberMap& map, std::string* error);

// The new content of the file: `oldText` with its COM1..COM16 entries of
// [COM PORTS] replaced by those of `map`, where the first of them stood (else
// right below the section's header; a missing section is added at the end).
// Lines end in `lineEnd`; lines of the old text may end in CR LF, LF or CR.
std::string ComMapFileText(const std::string& oldText, const ComNumberMap& map, const std::string& lineEnd);
