#include "instruments/ScpiInstrument.h"

namespace {

// A queue that never empties is not one we can read to the end.
constexpr int MAX_ERROR_QUERIES = 16;

std::string Quoted(const std::string& text) { return "'" + ReplyForMessage(text) + "'"; }

}  // namespace

const char* InstrumentStatusName(InstrumentStatus status) {
    switch (status) {
        case InstrumentStatus::Idle:
            return "idle";
        case InstrumentStatus::Busy:
            return "busy";
        case InstrumentStatus::Done:
            return "done";
        case InstrumentStatus::NoAnswer:
            return "no answer";
        case InstrumentStatus::Garbled:
            return "garbled reply";
        case InstrumentStatus::WrongInstrument:
            return "wrong instrument";
        case InstrumentStatus::DeviceError:
            return "instrument error";
        case InstrumentStatus::PortGone:
            return "port gone";
        case InstrumentStatus::Refused:
            return "refused";
    }
    return "?";
}

ScpiInstrument::ScpiInstrument(std::unique_ptr<SerialPort> port, const ScpiLineRules& rules, std::string name)
    : m_port(std::move(port)), m_rules(rules), m_channel(*m_port, rules), m_name(std::move(name)) {}

bool ScpiInstrument::Begin(std::vector<ScpiStep> steps, int64_t nowMs) {
    if (Busy()) return false;
    m_steps = std::move(steps);
    m_next = 0;
    m_phase = Phase::Step;
    m_errorQueries = 0;
    m_replies.clear();
    m_errors.clear();
    m_message.clear();
    m_replyFault = InstrumentStatus::Done;
    m_replyFaultMessage.clear();
    m_status = InstrumentStatus::Busy;
    Tick(nowMs);
    return true;
}

bool ScpiInstrument::End(InstrumentStatus status, const std::string& message) {
    if (Busy()) return false;
    if (status == InstrumentStatus::Refused) {
        m_replies.clear();
        m_errors.clear();
    }
    Fail(status, message);
    return true;
}

bool ScpiInstrument::QueryErrors(int64_t nowMs) {
    m_phase = Phase::ErrorReply;
    m_errorQueries = 0;
    return !ChannelFailed(m_channel.Send(m_rules.errorQuery, true, nowMs));
}

InstrumentStatus ScpiInstrument::Tick(int64_t nowMs) {
    while (Busy() && Advance(nowMs)) {
    }
    return m_status;
}

void ScpiInstrument::Fail(InstrumentStatus status, const std::string& message) {
    m_status = status;
    m_message = message;
}

bool ScpiInstrument::ChannelFailed(ChannelState state) {
    const std::string command = Quoted(m_channel.LastCommand());
    switch (state) {
        case ChannelState::Gone:
            Fail(InstrumentStatus::PortGone, m_name + " went away (its port closed) at " + command);
            return true;
        case ChannelState::TimedOut:
            if (m_channel.PartialReply().empty()) {
                Fail(InstrumentStatus::NoAnswer, m_name + " did not answer " + command + " within " +
                                                     std::to_string(m_rules.replyTimeoutMs) + " ms");
            } else {
                Fail(InstrumentStatus::Garbled, m_name + " answered " + command + " with " +
                                                    Quoted(m_channel.PartialReply()) + " and no line end within " +
                                                    std::to_string(m_rules.replyTimeoutMs) + " ms");
            }
            return true;
        case ChannelState::Overlong:
            Fail(InstrumentStatus::Garbled, m_name + " answered " + command + " with a line longer than " +
                                                std::to_string(m_rules.longestReply) + " characters (" +
                                                Quoted(m_channel.PartialReply()) + ")");
            return true;
        default:
            return false;
    }
}

bool ScpiInstrument::Advance(int64_t nowMs) {
    switch (m_phase) {
        case Phase::Step: {
            if (m_next == m_steps.size()) {
                m_status = InstrumentStatus::Done;
                return false;
            }
            const ScpiStep& step = m_steps[m_next];
            const ChannelState sent = m_channel.Send(step.command, step.reply != ReplyKind::None, nowMs);
            if (ChannelFailed(sent)) return false;
            if (step.reply == ReplyKind::None) {
                m_replies.push_back(StepReply{});
                if (!step.checkErrors) {
                    ++m_next;
                    return true;
                }
                return QueryErrors(nowMs);
            }
            m_phase = Phase::StepReply;
            return true;
        }
        case Phase::StepReply: {
            const ChannelState state = m_channel.Poll(nowMs);
            if (state == ChannelState::Waiting || ChannelFailed(state)) return false;
            const bool taken = TakeStepReply(m_channel.Reply());
            if (!taken && m_status == InstrumentStatus::WrongInstrument) return false;
            if (!taken) {
                // Read the queue first: it may say why (an overload, a setting that does not fit).
                m_replyFault = m_status;
                m_replyFaultMessage = m_message;
                m_status = InstrumentStatus::Busy;
                m_message.clear();
            }
            if (taken && !m_steps[m_next].checkErrors) {
                ++m_next;
                m_phase = Phase::Step;
                return true;
            }
            return QueryErrors(nowMs);
        }
        case Phase::ErrorReply: {
            const ChannelState state = m_channel.Poll(nowMs);
            if (state == ChannelState::Waiting || ChannelFailed(state)) return false;
            return TakeErrorReply(m_channel.Reply(), nowMs);
        }
    }
    return false;
}

bool ScpiInstrument::TakeStepReply(const std::string& reply) {
    const ScpiStep& step = m_steps[m_next];
    const std::string command = Quoted(step.command);
    StepReply taken;
    taken.text = reply;
    switch (step.reply) {
        case ReplyKind::Number: {
            const std::optional<double> number = ParseScpiNumber(reply);
            if (!number) {
                Fail(InstrumentStatus::Garbled,
                     m_name + " answered " + command + " with " + Quoted(reply) + ", not a number");
                return false;
            }
            taken.number = *number;
            break;
        }
        case ReplyKind::Flag: {
            const std::optional<bool> flag = ParseScpiFlag(reply);
            if (!flag) {
                Fail(InstrumentStatus::Garbled,
                     m_name + " answered " + command + " with " + Quoted(reply) + ", not 0 or 1");
                return false;
            }
            taken.flag = *flag;
            break;
        }
        case ReplyKind::Identity: {
            const std::optional<InstrumentIdentity> identity = ParseIdentity(reply);
            if (!identity) {
                Fail(InstrumentStatus::WrongInstrument, m_name + " answered " + command + " with " + Quoted(reply) +
                                                            ", not an identification (maker,model,serial,firmware)");
                return false;
            }
            if (!step.identityMatch.empty() && identity->model.find(step.identityMatch) == std::string::npos) {
                Fail(InstrumentStatus::WrongInstrument, m_name + " is a " + identity->maker + " " + identity->model +
                                                            ", not a model with '" + step.identityMatch + "'");
                return false;
            }
            taken.identity = *identity;
            break;
        }
        case ReplyKind::Text:
            // A unit name and the like: one printable word, nothing a person could not read back.
            if (reply.empty() || ReplyForMessage(reply) != reply) {
                Fail(InstrumentStatus::Garbled,
                     m_name + " answered " + command + " with " + Quoted(reply) + ", not a word of text");
                return false;
            }
            break;
        case ReplyKind::None:
            break;
    }
    m_replies.push_back(taken);
    return true;
}

bool ScpiInstrument::TakeErrorReply(const std::string& reply, int64_t nowMs) {
    const std::optional<ScpiError> error = ParseScpiError(reply);
    if (!error) {
        Fail(InstrumentStatus::Garbled, m_name + " answered " + Quoted(m_rules.errorQuery) + " with " + Quoted(reply) +
                                            ", not an error queue entry");
        return false;
    }
    if (error->code != 0) {
        m_errors.push_back(*error);
        if (++m_errorQueries < MAX_ERROR_QUERIES)
            return !ChannelFailed(m_channel.Send(m_rules.errorQuery, true, nowMs));
    }
    if (!m_errors.empty()) {
        const ScpiError& first = m_errors.front();
        Fail(InstrumentStatus::DeviceError, m_name + " reports error " + std::to_string(first.code) + ", \"" +
                                                ReplyForMessage(first.text) + "\" after " +
                                                Quoted(m_steps[m_next].command));
        return false;
    }
    if (m_replyFault != InstrumentStatus::Done) {
        Fail(m_replyFault, m_replyFaultMessage);
        return false;
    }
    ++m_next;
    m_phase = Phase::Step;
    return true;
}
