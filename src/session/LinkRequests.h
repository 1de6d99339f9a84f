#pragma once
// What the main window's unit commands decide before they leave a request for
// the sequencer. They never touch the port.

#include <cstdint>

#include "session/LinkSchedule.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "model/unit/CalParams.h"

enum class RequestResult {
    Requested,
    NotReady,          // "Vornel is not ready"
    NoPosition,        // "Invalid pointer position!..." (online, but no valid position)
    NotCommunicating,  // "Vornel is not ready or is not communicating"
    NoZeroFs,          // zero to a target that is no angle: the 0 % FS point of an unset table
};

// The message box text of a refusal; empty for Requested.
const char* RequestMessage(RequestResult result);

// Status 82 (online) or 150 (service) from a unit that is answering: after the
// line went quiet ("Offline") the last status said is not taken for the unit's.
bool UnitReady(const UnitCopy& unit);
// The live status and pointer position as the commands judge them: none (0 and
// -1) while the line is quiet, whatever the unit said last.
uint8_t CommandStatus(const UnitCopy& unit);
int16_t CommandPosition(const UnitCopy& unit);

// Read: requests the page read.
RequestResult RequestRead(LinkSchedule& schedule, const UnitCopy& unit);
// Write: `stamped` is the working record with today's date already in it;
// it becomes the unit copy's record that the write packs.
RequestResult RequestWrite(LinkSchedule& schedule, UnitCopy& unit, const CalParams& stamped);
// Factory reset (after the user confirmed): writes the factory record.
RequestResult RequestFactoryReset(LinkSchedule& schedule, UnitCopy& unit);
// After a completed write: the same page read, which leaves the unit's record in
// the unit copy's params only (the window's record and form stay as they are).
void RequestReadBack(LinkSchedule& schedule);

// Zero, before the dialog opens: is there a valid pointer position?
RequestResult CheckZeroPossible(const UnitCopy& unit);
// Zero, after the dialog: the shift from the window's live position to
// `target` (0.1 deg), then the zero-offset run is requested.
void RequestZero(LinkSchedule& schedule, const ShownTexts& shown, ZeroRun& zero, uint16_t target);
