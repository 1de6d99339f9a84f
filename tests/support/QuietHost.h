#pragma once
// A session's host for the tests that do not look at what the sequencer shows.

#include <string>

#include "session/MainSequencer.h"

class QuietHost : public SequencerHost {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void LoadForm() override {}
    void ShowPortError(const std::string&) override {}
    void Reconnect() override {}
};
