// The runs that window commands request: the zero-offset shift and the page
// read and write of the unit's parameter memory.

#include <cstdio>

#include "link/DeviceImage.h"
#include "session/LinkTexts.h"
#include "link/Replies.h"
#include "session/UnitSequencer.h"
#include "model/unit/Angles.h"

namespace {

std::string Numbered(const char* word, int p) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %.2d", word, p);
    return text;
}

}  // namespace

void UnitSequencer::TransferTransmit(StepOutcome& outcome) {
    if (m_state == SequencerState::WriteZero) {
        // The link's copy is what the unit holds once the write is acknowledged.
        m_unit.zeroOffset = m_zero.toWrite;
        m_exchange.Send(EncodeWriteZero(m_link.BusAddress(), m_zero.toWrite));
        m_shown.status = TEXT_RECEIVING;
    } else if (m_state == SequencerState::ReadZero) {
        m_exchange.Send(EncodeReadZero(m_link.BusAddress()));
        m_shown.status = TEXT_TRANSMITTING;
    } else if (m_state == SequencerState::WritePages) {
        const int p = m_page;
        // The whole image is packed once, at the start of a write.
        if (p == 0) PackImage(m_unit.params, m_unit.image);
        m_exchange.Send(EncodeWritePage(m_link.BusAddress(), p + FIRST_PAGE, m_unit.image));
        m_shown.progress = p * 100 / (TRANSFER_PAGES - 1);
        m_shown.status = Numbered(TEXT_RECEIVING, p);
    } else {
        const int p = m_page;
        m_shown.progress = p * 100 / TRANSFER_PAGES;
        m_exchange.Send(EncodeReadPage(m_link.BusAddress(), p + FIRST_PAGE));
        m_shown.status = Numbered(TEXT_TRANSMITTING, p);
    }
    outcome.shown = true;
}

void UnitSequencer::TransferReceive(StepOutcome& outcome) {
    const bool lastPage = m_page == TRANSFER_PAGES - 1;
    // A write's good reply comes here once its hold is over.
    if (m_state == SequencerState::WriteZero) {
        m_link.ClearReply();
        m_schedule.request = LinkRequest::None;
        m_state = SequencerState::Poll;
        FinishRun(RunKind::Zero, outcome);
    } else if (m_state == SequencerState::ReadZero) {
        // A cut-short offset would read as "none" and the shift would be written alone.
        if (!ReplyComplete(FrameType::ReadZero, m_link.Rx())) {
            outcome.reply = ReplyVerdict::CutShort;
            GoOffline(outcome);
            return;
        }
        m_unit.zeroOffset = DecodeZeroOffset(m_link.TakeReply());
        // A unit that never had an offset reports none: start from zero.
        if (m_unit.zeroOffset == 0xFFFF) m_unit.zeroOffset = 0;
        m_zero.found = m_unit.zeroOffset;
        m_zero.toWrite = AngleSum(m_zero.shift, m_zero.found);
        m_schedule.request = LinkRequest::None;
        m_state = SequencerState::WriteZero;
    } else if (m_state == SequencerState::WritePages && !lastPage) {
        m_link.ClearReply();
        ++m_page;
    } else if (m_state == SequencerState::WritePages) {
        m_link.ClearReply();
        outcome.loadForm = true;
        // A run taken up before the kind was recorded counts as a plain write.
        EndPageRun(m_run == RunKind::FactoryReset ? RunKind::FactoryReset : RunKind::Write, outcome);
    } else if (!ReplyComplete(FrameType::ReadPage, m_link.Rx())) {
        // A page cut short is not the unit's memory: the read starts again.
        outcome.reply = ReplyVerdict::CutShort;
        GoOffline(outcome);
    } else if (!lastPage) {
        DecodePage(m_link.TakeReply(), m_page + FIRST_PAGE, m_unit.image);
        ++m_page;
    } else {
        DecodePage(m_link.TakeReply(), LAST_PAGE, m_unit.image);
        UnpackImage(m_unit.image, m_unit.params);
        // A read-back checks a write: the window's record and form stay as the write left them.
        const bool readBack = m_run == RunKind::ReadBack;
        if (!readBack) {
            m_working = m_unit.params;
            outcome.loadForm = true;
        }
        EndPageRun(readBack ? RunKind::ReadBack : RunKind::Read, outcome);
    }
}

void UnitSequencer::EndPageRun(RunKind kind, StepOutcome& outcome) {
    m_schedule.unsynced = false;
    m_schedule.request = LinkRequest::None;
    m_shown.progress = 0;
    m_state = SequencerState::Poll;
    outcome.shown = true;
    FinishRun(kind, outcome);
}
