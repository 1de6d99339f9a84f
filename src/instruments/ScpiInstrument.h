#pragma once
// A request to an instrument, step by step without waiting: each command is
// followed by the error-queue query, every reply has its time limit, and the
// tick that drives it (the same timer as the unit's link) only ever reads what
// has arrived. Errors in the queue are read until it is empty, so the next
// request starts clean.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instruments/InstrumentStatus.h"
#include "instruments/ScpiChannel.h"
#include "instruments/ScpiReplies.h"
#include "instruments/ScpiTables.h"
#include "link/SerialPort.h"

enum class ReplyKind { None, Number, Flag, Identity, Text };

struct ScpiStep {
    std::string command;
    ReplyKind reply = ReplyKind::None;
    std::string identityMatch;  // Identity: text the model field must hold (empty: any)
    // Off only for the first *IDN? of a session: the queue may still hold what
    // came before us, which the *CLS after it clears.
    bool checkErrors = true;

    static ScpiStep Command(std::string text) { return {std::move(text), ReplyKind::None, std::string(), true}; }
    static ScpiStep Query(std::string text, ReplyKind reply) { return {std::move(text), reply, std::string(), true}; }
    static ScpiStep Identify(std::string text, std::string match) {
        return {std::move(text), ReplyKind::Identity, std::move(match), false};
    }
};

struct StepReply {
    std::string text;
    double number = 0.0;
    bool flag = false;
    InstrumentIdentity identity;
};

class ScpiInstrument {
public:
    // `name` says which instrument in messages: "the pressure controller on /dev/ttyUSB1".
    ScpiInstrument(std::unique_ptr<SerialPort> port, const ScpiLineRules& rules, std::string name);

    // Starts `steps`; false (nothing sent) while another request runs.
    bool Begin(std::vector<ScpiStep> steps, int64_t nowMs);
    // Ends the last request with `status` and `message` (Refused: nothing
    // sent; Garbled: a reply the caller could not use); false while one runs.
    bool End(InstrumentStatus status, const std::string& message);
    // Advances the request by what has arrived; never waits.
    InstrumentStatus Tick(int64_t nowMs);
    InstrumentStatus Status() const { return m_status; }
    bool Busy() const { return m_status == InstrumentStatus::Busy; }
    // One per step of the last request that was answered, in order.
    const std::vector<StepReply>& Replies() const { return m_replies; }
    // The errors the queue held after the last request's commands.
    const std::vector<ScpiError>& Errors() const { return m_errors; }
    // Why the last request did not end Done, for a person; empty when it did.
    const std::string& Message() const { return m_message; }
    const std::string& Name() const { return m_name; }

private:
    enum class Phase { Step, StepReply, ErrorReply };
    bool Advance(int64_t nowMs);
    bool TakeStepReply(const std::string& reply);
    bool TakeErrorReply(const std::string& reply, int64_t nowMs);
    bool QueryErrors(int64_t nowMs);
    void Fail(InstrumentStatus status, const std::string& message);
    bool ChannelFailed(ChannelState state);

    std::unique_ptr<SerialPort> m_port;
    ScpiLineRules m_rules;
    ScpiChannel m_channel;
    std::string m_name;
    std::vector<ScpiStep> m_steps;
    size_t m_next = 0;
    Phase m_phase = Phase::Step;
    int m_errorQueries = 0;
    InstrumentStatus m_status = InstrumentStatus::Idle;
    std::vector<StepReply> m_replies;
    std::vector<ScpiError> m_errors;
    std::string m_message;
    // A reply that was not in its form: the queue is still read, and an error
    // there says more than the reply did.
    InstrumentStatus m_replyFault = InstrumentStatus::Done;
    std::string m_replyFaultMessage;
};
