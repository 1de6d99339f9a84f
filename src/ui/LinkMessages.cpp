/*
 * Turns the link header's Latin-1 connect-failure constant into a QString.
 */
#include "ui/LinkMessages.h"

#include "link/LinkTexts.h"

QString ConnectFailedMessage() { return QString::fromLatin1(MSG_CONNECT_FAILED); }
