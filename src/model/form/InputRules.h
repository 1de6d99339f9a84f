#pragma once
// Checks by which the main window refuses inconsistent input. Each function
// says what the window has to do; field changes are made in the form model
// directly and also reported in the outcome.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/unit/CalParams.h"
#include "model/form/FormBinding.h"
#include "model/unit/UnitMessages.h"
#include "model/unit/UnitStatus.h"

inline constexpr const char* MSG_SPAN_ZERO = "Span cannot be 0!!";
inline constexpr const char* MSG_REVOLUTION_0 =
    "FS must be within one revolution (pointer position between 180 deg and 100% FS)!!\nDo the zero offset first";
inline constexpr const char* MSG_REVOLUTION_100 =
    "FS must be within one revolution (pointer position between 0% FS and 179.9deg)!!\nDo the zero offset first";
inline constexpr const char* MSG_SAME_POSITIONS = "Pointer position at 0% and 100%FS cannot be the same!!";
inline constexpr const char* ASK_ERASE_TABLE = "Do you want to erase Lin.Table?";
inline constexpr const char* ASK_FACTORY_RESET = "Do you really want to do the factory reset of the unit?";

// Factory end positions a refused one-revolution check puts back.
constexpr double FACTORY_POS0 = 225.0;
constexpr double FACTORY_POS100 = 135.0;

struct RuleOutcome {
    bool refused = false;   // `message` is shown with an error icon
    std::string message;    // empty when nothing is shown
    int focusId = 0;        // field that takes the focus with its whole text selected; 0 none
    bool setValue = false;  // the rule wrote `value` into field `valueId` of the form
    int valueId = 0;
    double value = 0.0;
    bool proceed = false;  // buttons: the command goes ahead
};

enum class ConfirmAnswer { Yes, No, Cancel };

// Rule 1: 203 or 205 (`leftId`) lost the focus. Passing updates the derived fields.
RuleOutcome CheckGaugeSpan(FormModel& form, int leftId);

// Rules 2 and 3: 1000 or 204 (`leftId`) lost the focus. Passing updates "Full Scale :".
RuleOutcome CheckEndPositions(FormModel& form, int leftId);

// A live position the unit can deliver: on the circle, not the negative "none".
bool LivePositionValid(int16_t livePos);

// Rule 4: "SET" 1001 or 1002 pressed.
RuleOutcome CaptureLivePosition(FormModel& form, int buttonId, bool portOpen, uint8_t status, int16_t livePos);

// Rule 5: "Zero" pressed; proceed opens the zero-offset dialog.
RuleOutcome CheckZeroAllowed(uint8_t status, int16_t livePos);

// Rule 6: "Read", "Write" or "Factory reset" may start a transfer.
bool UnitReady(uint8_t status);
RuleOutcome CheckUnitReady(uint8_t status);

// Rule 7: "Lin.correction" toggled. Checking switches to table mode; unchecking
// asks ASK_ERASE_TABLE first, and only Yes erases the inner points.
void LinCorrectionChecked(FormModel& form);
void LinCorrectionUnchecked(FormModel& form, CalParams& params, ConfirmAnswer answer);
// The factory reset goes on (to rule 6) only after Yes.
bool FactoryResetConfirmed(ConfirmAnswer answer);

// Rule 8: the longest text a text control takes (0 for ids without a limit), and a
// text cut to it.
std::size_t TextLimit(int id);
std::string CutText(std::string_view text, std::size_t limit);

// While one refusal is shown, no further focus-loss check may start: opening the
// message box and handing the focus back both move the focus, and each move would
// otherwise run the next check and show the next message.
class RefusalGuard {
public:
    // True when the caller may run its check (and show a refusal); then Leave must
    // follow. False while another check is in progress.
    bool Enter();
    void Leave();
    bool Active() const { return m_active; }

private:
    bool m_active = false;
};
