/*
 * Runs the polling of the unit, one short step per call. Even link states transmit and odd ones
 * receive: a frame sent to its end raises the state by one, and the judged reply decides the next
 * state. Idle keeps asking for the status unless a request is pending, which then goes first. A
 * failed reply empties the shown texts and returns to idle with the link marked unsynchronised.
 * Texts for the window are written to the shared state between BeginUpdate and EndUpdate of the
 * host.
 */
#include "link/MainSequencer.h"

#include <cstdio>

#include "link/LinkTexts.h"
#include "model/Angles.h"

namespace {

std::string Format1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Guards a step against the timer re-entering it from a modal box.
class StepGuard {
public:
    // m_bOwner takes the old value of the flag before the body sets it. A nested guard therefore
    // is no owner, and its destructor leaves the flag set for the outer step still running.
    explicit StepGuard(bool& flag) : m_flag(flag), m_bOwner(!flag) { m_flag = true; }
    ~StepGuard() {
        if (m_bOwner) m_flag = false;
    }
    bool Owner() const { return m_bOwner; }

private:
    bool& m_flag;
    bool m_bOwner;
};

}  // namespace

MainSequencer::MainSequencer(CDevLink& link, MainLinkState& state, SequencerHost& host)
    : m_link(link), m_state(state), m_host(host) {}

void MainSequencer::Step() {
    StepGuard guard(m_bInStep);
    if (!guard.Owner()) return;
    if (!m_link.m_bOpen) return;
    // This comes before the even/odd test because the link is still in the state of the frame in
    // flight; ReceiveStep would decode a reply that is to be thrown away.
    if (m_link.m_handover.Active()) {
        StepHandover();
        return;
    }
    if (m_link.m_nState % 2 == 0) {
        TransmitStep();
    } else {
        ReceiveStep();
    }
}

bool MainSequencer::Connect(int portIndex) {
    m_host.BeginUpdate();
    m_link.Close();
    bool ok = m_link.Open(portIndex) != 0;
    if (ok) {
        m_state.status = TEXT_OFFLINE;
        // Marked unsynchronised, so the first good status reply leads on to the identification,
        // which fills in the version text emptied below.
        m_link.m_bUnsynced = 1;
        m_link.m_nState = STATE_IDLE;
        // A request left over from the previous connection must not go out on the new one.
        m_link.m_nPending = 0;
    } else {
        m_state.status = TEXT_COM_ERROR;
    }
    m_state.fwVersion.clear();
    m_state.pointerPos.clear();
    m_state.gauge.clear();
    m_state.output.clear();
    m_host.EndUpdate();
    return ok;
}

// Only a lost port needs action here. For the other results LinkHandover has already set the
// link's state itself.
void MainSequencer::StepHandover() {
    switch (m_link.m_handover.Step()) {
        case HandoverStep::SendClosed:
            m_host.ShowPortError(MSG_SEND_PORT_ERROR);
            m_host.Reconnect();
            return;
        case HandoverStep::ReceiveClosed:
            m_host.ShowPortError(MSG_RECV_PORT_ERROR);
            m_host.Reconnect();
            return;
        default:
            return;
    }
}

void MainSequencer::TransmitStep() {
    switch (m_link.SendStep()) {
        case SEND_CLOSED:
            m_host.ShowPortError(MSG_SEND_PORT_ERROR);
            m_host.Reconnect();
            return;
        case SEND_DONE:
            // The receive state of a frame is its transmit state plus one, so the next Step goes
            // to ReceiveStep.
            m_link.m_nState += 1;
            return;
        case SEND_IDLE:
            // Nothing is being sent, so the frame for the present state is built below; a later
            // SendStep sends it.
            break;
        default:
            return;
    }

    const int state = m_link.m_nState;
    if (state == STATE_IDLE) {
        if (m_link.m_nPending != 0) {
            // m_nPending holds a transmit state, not a command. Only the state changes now; the
            // frame is built on the next step.
            m_link.m_nState = m_link.m_nPending;
        } else {
            m_link.BuildFrame(CMD_STATUS);
        }
    } else if (state == STATE_IDENT) {
        m_link.BuildFrame(CMD_IDENT);
    } else if (state == STATE_OVERRIDE) {
        m_link.BuildFrame(CMD_WRITE_OVERRIDE);
    } else if (IsTransferTransmitState(state)) {
        TransferTransmit();
    } else {
        // An even state that nobody handles falls back to idle, so polling cannot get stuck in it.
        m_link.m_nState = STATE_IDLE;
    }
}

void MainSequencer::ReceiveStep() {
    switch (m_link.ReceiveStep()) {
        case RECV_CLOSED:
            m_host.ShowPortError(MSG_RECV_PORT_ERROR);
            m_host.Reconnect();
            return;
        case RECV_GOOD:
            OnGoodReply();
            return;
        case RECV_BAD:
        case RECV_GARBLED:
        case RECV_TIMEOUT:
            GoOffline();
            return;
        default:
            return;
    }
}

// Used alike for bad, garbled and timed-out replies. It does not itself reset m_nPending, which
// idle looks at first on the next step.
void MainSequencer::GoOffline() {
    m_host.BeginUpdate();
    m_state.status = TEXT_OFFLINE;
    m_state.fwVersion.clear();
    m_state.pointerPos.clear();
    m_state.gauge.clear();
    m_state.output.clear();
    m_link.m_nState = STATE_IDLE;
    m_link.m_bUnsynced = 1;
    m_link.DecodeReply(CMD_NONE);
    m_host.EndUpdate();
}

void MainSequencer::OnGoodReply() {
    const int state = m_link.m_nState;
    // The status frame is sent from STATE_IDLE, so this test relies on CMD_STATUS and STATE_IDLE
    // having the same value.
    if (state == CMD_STATUS + 1) {
        m_host.BeginUpdate();
        m_link.DecodeReply(CMD_STATUS);
        m_state.live = m_link.m_live;
        ShowLiveData();
        const bool service = m_link.m_live.status == STATUS_SERVICE;
        // Only the link's copy is zeroed; m_state.live was copied before and keeps the decoded
        // values.
        if (service) m_link.m_live.override_word = 0;
        // Service mode wins over a missing identification: the override goes out first, and its
        // reply leads back to idle and a new status request.
        m_link.m_nState = service ? STATE_OVERRIDE : (m_link.m_bUnsynced == 1 ? STATE_IDENT : STATE_IDLE);
        m_host.EndUpdate();
    } else if (state == STATE_IDENT + 1) {
        m_host.BeginUpdate();
        m_link.DecodeReply(CMD_IDENT);
        m_state.live = m_link.m_live;
        if (m_link.m_live.device_type == DEVICE_TYPE_VORNEL) {
            char text[64];
            std::snprintf(text, sizeof text, "Vornel %u.%u.%u", static_cast<unsigned>(m_link.m_live.fw_version[0]),
                          static_cast<unsigned>(m_link.m_live.fw_version[1]),
                          static_cast<unsigned>(m_link.m_live.fw_version[2]));
            m_state.fwVersion = text;
        } else {
            // A wrong device only changes the text; polling goes on from idle.
            m_state.fwVersion = TEXT_WRONG_DEVICE;
        }
        m_link.m_nState = STATE_IDLE;
        m_host.EndUpdate();
    } else if (state == STATE_OVERRIDE + 1) {
        m_link.DecodeReply(CMD_WRITE_OVERRIDE);
        m_link.m_nPending = 0;
        m_link.m_nState = STATE_IDLE;
    } else if (IsTransferReceiveState(state)) {
        TransferReceive();
    } else {
        m_link.m_nState = STATE_IDLE;
    }
}

void MainSequencer::ShowLiveData() {
    const LiveData& live = m_state.live;
    // A position that is not available arrives as 0xFFFF, which is -1 in the signed field. The
    // test is on pos_L, while the position shown is pos_F in tenths: 1234 gives "123.4".
    if (live.pos_L < 0) {
        m_state.pointerPos = TEXT_ERROR;
        m_state.gauge.clear();
    } else {
        m_state.pointerPos = Format1(live.pos_F * 0.1);
        // The reading comes from the record last read from or written to the unit.
        int16_t reading = PosToReading(m_link.m_params, static_cast<uint16_t>(live.pos_F));
        if (reading == NO_READING) {
            m_state.gauge.clear();
        } else {
            m_state.gauge = Format1(reading * 0.1);
        }
    }
    // 0xFFFF is also what a missing field decodes to, so it must not be scaled as a reading.
    if (live.out_C == 0xFFFF) {
        m_state.output = TEXT_ERR_CAL;
    } else {
        char text[32];
        // The factor is 1/128, so 1280 shows as "10.00".
        std::snprintf(text, sizeof text, "%.2f", live.out_C * 0.0078125);
        m_state.output = text;
    }
    switch (live.status) {
        case STATUS_ONLINE:
            m_state.status = TEXT_ONLINE;
            break;
        case STATUS_BUSY:
            m_state.status = TEXT_BUSY;
            break;
        case STATUS_SERVICE:
            m_state.status = TEXT_SERVICE;
            break;
        default:
            m_state.status = TEXT_ERROR;
            break;
    }
}
