// The runs that window commands request: the zero-offset shift and the page
// read and write of the unit's parameter memory.

#include <cstdio>

#include "link/DeviceImage.h"
#include "session/LinkTexts.h"
#include "link/Replies.h"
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
    if (!IsSendState(state)) return false;
    return (state >= STATE_WRITE_FIRST && state < STATE_WRITE_LAST) ||
           (state >= STATE_READ_FIRST && state < STATE_READ_LAST);
}

bool IsTransferReceiveState(int state) {
    if (state == ReplyStateOf(STATE_WRITE_ZERO) || state == ReplyStateOf(STATE_READ_ZERO)) return true;
    if (IsSendState(state)) return false;
    return (state > STATE_WRITE_FIRST && state <= STATE_WRITE_LAST) ||
           (state > STATE_READ_FIRST && state <= STATE_READ_LAST);
}

void MainSequencer::TransferTransmit() {
    const int state = m_link.State();
    m_host.BeginUpdate();
    if (state == STATE_WRITE_ZERO) {
        // The link's copy is what the unit holds once the write is acknowledged.
        m_unit.zeroOffset = m_state.zero.toWrite;
        m_exchange.Send(EncodeWriteZero(m_link.BusAddress(), m_state.zero.toWrite));
        m_state.status = TEXT_RECEIVING;
    } else if (state == STATE_READ_ZERO) {
        m_exchange.Send(EncodeReadZero(m_link.BusAddress()));
        m_state.status = TEXT_TRANSMITTING;
    } else if (state < STATE_READ_FIRST) {
        const int p = (state - STATE_WRITE_FIRST) / 2;
        // The whole image is packed once, at the start of a write.
        if (state == STATE_WRITE_FIRST) PackImage(m_unit.params, m_unit.image);
        m_exchange.Send(EncodeWritePage(m_link.BusAddress(), p + FIRST_PAGE, m_unit.image));
        m_state.progress = p * 100 / (TRANSFER_PAGES - 1);
        m_state.status = Numbered(TEXT_RECEIVING, p);
    } else {
        const int p = (state - STATE_READ_FIRST) / 2;
        m_state.progress = p * 100 / TRANSFER_PAGES;
        m_exchange.Send(EncodeReadPage(m_link.BusAddress(), p + FIRST_PAGE));
        m_state.status = Numbered(TEXT_TRANSMITTING, p);
    }
    m_host.EndUpdate();
}

void MainSequencer::TransferReceive(MainStepOutcome& outcome) {
    const int state = m_link.State();
    // A write's good reply comes here once its hold is over.
    if (state == ReplyStateOf(STATE_WRITE_ZERO)) {
        m_link.ClearReply();
        m_link.SetPending(0);
        m_link.SetState(STATE_IDLE);
        FinishRun(RunKind::Zero, outcome);
    } else if (state == ReplyStateOf(STATE_READ_ZERO)) {
        // A cut-short offset would read as "none" and the shift would be written alone.
        if (!ReplyComplete(FrameType::ReadZero, m_link.Rx())) {
            outcome.reply = ReplyVerdict::CutShort;
            GoOffline(outcome);
            return;
        }
        m_unit.zeroOffset = DecodeZeroOffset(m_link.TakeReply());
        // A unit that never had an offset reports none: start from zero.
        if (m_unit.zeroOffset == 0xFFFF) m_unit.zeroOffset = 0;
        m_state.zero.found = m_unit.zeroOffset;
        m_state.zero.toWrite = AngleSum(m_state.zero.shift, m_state.zero.found);
        m_link.SetPending(0);
        m_link.SetState(STATE_WRITE_ZERO);
    } else if (state < STATE_WRITE_LAST) {
        m_link.ClearReply();
        m_link.SetState(state + 1);
    } else if (state == STATE_WRITE_LAST) {
        m_host.BeginUpdate();
        m_link.ClearReply();
        m_host.LoadForm();
        // A run taken up before the kind was recorded counts as a plain write.
        EndPageRun(m_run == RunKind::FactoryReset ? RunKind::FactoryReset : RunKind::Write, outcome);
    } else if (!ReplyComplete(FrameType::ReadPage, m_link.Rx())) {
        // A page cut short is not the unit's memory: the read starts again.
        outcome.reply = ReplyVerdict::CutShort;
        GoOffline(outcome);
    } else if (state < STATE_READ_LAST) {
        DecodePage(m_link.TakeReply(), (state - ReplyStateOf(STATE_READ_FIRST)) / 2 + FIRST_PAGE, m_unit.image);
        m_link.SetState(state + 1);
    } else {
        m_host.BeginUpdate();
        DecodePage(m_link.TakeReply(), LAST_PAGE, m_unit.image);
        UnpackImage(m_unit.image, m_unit.params);
        // A read-back checks a write: the window's record and form stay as the write left them.
        const bool readBack = m_run == RunKind::ReadBack;
        if (!readBack) {
            m_state.params = m_unit.params;
            m_host.LoadForm();
        }
        EndPageRun(readBack ? RunKind::ReadBack : RunKind::Read, outcome);
    }
}

void MainSequencer::EndPageRun(RunKind kind, MainStepOutcome& outcome) {
    m_link.SetUnsynced(false);
    m_link.SetPending(0);
    m_state.progress = 0;
    m_link.SetState(STATE_IDLE);
    m_host.EndUpdate();
    FinishRun(kind, outcome);
}
