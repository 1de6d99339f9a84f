/*
 * Gives the line end of Windows text, CR LF.
 */
#include "files/LineEnd.h"

const char* SystemLineEnd() { return "\r\n"; }
