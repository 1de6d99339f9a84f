#pragma once
// Where the curve window puts the live marker: from the values the polling has
// already brought, never from a frame of its own. Each window judges the
// position as it shows it: the main window shows pos_F while pos_L says whether
// there is a position; the table window shows pos_L.

#include "session/UnitSequencer.h"
#include "session/TablePoller.h"
#include "session/UnitCopy.h"
#include "model/form/TransferCurve.h"

// The main window's live values; no marker while it shows no pointer position
// (offline, not yet answered, or "Error").
LivePosition MainLivePosition(const ShownTexts& state);
// The table window's: the position its own status polling shows.
LivePosition TableLivePosition(const UnitCopy& unit, const TablePoller& poller);
