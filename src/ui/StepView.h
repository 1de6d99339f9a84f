#pragma once
// A window that shows the session's steps while its sequence has the link (the
// Debug and table windows). It has no timer: the main window's one timer steps
// the session in whatever mode it is in and hands each such step to the window.

struct UnitStep;

class StepView {
public:
    // What one step of the window's sequence changed (UnitStep::debug, ::table).
    virtual void ShowStep(const UnitStep& step) = 0;

protected:
    ~StepView() = default;
};
