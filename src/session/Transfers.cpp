// The runs that window commands request: the zero-offset shift and the page
// read and write of the unit's parameter memory.

#include <cstdio>

#include "link/DeviceImage.h"
#include "session/LinkTexts.h"
#include "session/MainSequencer.h"
#include "model/Angles.h"

namespace {

std::string Numbered(const char* word, int p) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %.2d", word, p);
    return text;
}

}  // namespace

bool IsTransferTransmitState(int state) {
    if (state == STATE_WRITE_ZERO || state == STATE_READ_ZERO) return true;
    if (state % 2 != 0) return false;
    return (state >= STATE_WRITE_FIRST && state < STATE_WRITE_LAST) ||
           (state >= STATE_READ_FIRST && state < STATE_READ_LAST);
}

bool IsTransferReceiveState(int state) {
    if (state == STATE_WRITE_ZERO + 1 || state == STATE_READ_ZERO + 1) return true;
    if (state % 2 == 0) return false;
    return (state > STATE_WRITE_FIRST && state <= STATE_WRITE_LAST) ||
           (state > STATE_READ_FIRST && state <= STATE_READ_LAST);
}

void MainSequencer::TransferTransmit() {
    const int state = m_link.m_nState;
    m_host.BeginUpdate();
    if (state == STATE_WRITE_ZERO) {
        m_link.m_nWait = 0;
        m_link.m_wZeroOffset = static_cast<uint16_t>(m_state.zeroShift);
        m_link.BuildFrame(CMD_WRITE_ZERO);
        m_state.status = TEXT_RECEIVING;
    } else if (state == STATE_READ_ZERO) {
        m_link.BuildFrame(CMD_READ_ZERO);
        m_state.status = TEXT_TRANSMITTING;
    } else if (state < STATE_READ_FIRST) {
        const int p = (state - STATE_WRITE_FIRST) / 2;
        // The whole image is packed once, at the start of a write.
        if (state == STATE_WRITE_FIRST) PackImage(m_link.m_params, m_link.m_image);
        m_link.BuildFrame(CMD_WRITE_PAGE, p + FIRST_PAGE);
        m_link.m_nWait = 0;
        m_state.progress = p * 100 / (TRANSFER_PAGES - 1);
        m_state.status = Numbered(TEXT_RECEIVING, p);
    } else {
        const int p = (state - STATE_READ_FIRST) / 2;
        m_state.progress = p * 100 / TRANSFER_PAGES;
        m_link.BuildFrame(CMD_READ_PAGE, p + FIRST_PAGE);
        m_state.status = Numbered(TEXT_TRANSMITTING, p);
    }
    m_host.EndUpdate();
}

void MainSequencer::TransferReceive(MainStepOutcome& outcome) {
    const int state = m_link.m_nState;
    if (state == STATE_WRITE_ZERO + 1) {
        m_link.m_nWait += 1;
        if (m_link.m_nWait >= WAIT_AFTER_WRITE) {
            m_link.DecodeReply(CMD_WRITE_ZERO);
            m_link.m_nPending = 0;
            m_link.m_nState = STATE_IDLE;
            FinishRun(RunKind::Zero, outcome);
        }
    } else if (state == STATE_READ_ZERO + 1) {
        // A cut-short offset would read as "none" and the shift would be written alone.
        if (!m_link.ReplyComplete(CMD_READ_ZERO)) {
            outcome.reply = ReplyVerdict::CutShort;
            GoOffline(outcome);
            return;
        }
        m_link.DecodeReply(CMD_READ_ZERO);
        // A unit that never had an offset reports none: start from zero.
        if (m_link.m_wZeroOffset == 0xFFFF) m_link.m_wZeroOffset = 0;
        m_state.zeroOffsetFound = m_link.m_wZeroOffset;
        m_state.zeroShift =
            static_cast<int16_t>(AngleSum(static_cast<uint16_t>(m_state.zeroShift), m_link.m_wZeroOffset));
        m_link.m_nPending = 0;
        m_link.m_nState = STATE_WRITE_ZERO;
    } else if (state < STATE_WRITE_LAST) {
        m_link.m_nWait += 1;
        if (m_link.m_nWait >= WAIT_AFTER_WRITE) {
            m_link.DecodeReply(CMD_WRITE_PAGE);
            m_link.m_nState = state + 1;
        }
    } else if (state == STATE_WRITE_LAST) {
        m_link.m_nWait += 1;
        if (m_link.m_nWait >= WAIT_AFTER_WRITE) {
            m_host.BeginUpdate();
            m_link.DecodeReply(CMD_WRITE_PAGE);
            m_host.LoadForm();
            m_link.m_bUnsynced = 0;
            m_link.m_nPending = 0;
            m_state.progress = 0;
            m_link.m_nState = STATE_IDLE;
            m_host.EndUpdate();
            // A run taken up before the kind was recorded counts as a plain write.
            FinishRun(m_run == RunKind::FactoryReset ? RunKind::FactoryReset : RunKind::Write, outcome);
        }
    } else if (!m_link.ReplyComplete(CMD_READ_PAGE)) {
        // A page cut short is not the unit's memory: the read starts again.
        outcome.reply = ReplyVerdict::CutShort;
        GoOffline(outcome);
    } else if (state < STATE_READ_LAST) {
        m_link.DecodeReply(CMD_READ_PAGE, (state - (STATE_READ_FIRST + 1)) / 2 + FIRST_PAGE);
        m_link.m_nState = state + 1;
    } else {
        m_host.BeginUpdate();
        m_link.DecodeReply(CMD_READ_PAGE, LAST_PAGE);
        UnpackImage(m_link.m_image, m_link.m_params);
        // A read-back checks a write: the window's record and form stay as the write left them.
        const bool readBack = m_run == RunKind::ReadBack;
        if (!readBack) {
            m_state.params = m_link.m_params;
            m_host.LoadForm();
        }
        m_link.m_bUnsynced = 0;
        m_link.m_nPending = 0;
        m_state.progress = 0;
        m_link.m_nState = STATE_IDLE;
        m_host.EndUpdate();
        FinishRun(readBack ? RunKind::ReadBack : RunKind::Read, outcome);
    }
}
