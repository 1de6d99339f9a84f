#pragma once
// The link's connect-failure text for the window. Kept in its own file because the
// link's text header and the input rules both name the shared refusal texts.

#include <QString>

QString ConnectFailedMessage();
