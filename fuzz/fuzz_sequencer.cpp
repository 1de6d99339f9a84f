// The whole main sequencer fed by a port that plays the unit from the input:
// polling, identification, override, transfers, time-outs, hang-ups and
// reconnects, with the form loaded after every completed transfer.
//
// Input: [request] [request tick] [time-out] then a tick stream (FuzzSupport.h).

#include <cstring>

#include "FuzzSupport.h"
#include "link/DevLink.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "model/form/FormBinding.h"

namespace {

// Drives a MainSequencer over a port that replays the input, with at most one request set at a
// chosen tick, and checks the link, the state codes and the shown texts after each step. The
// sequencer calls back into FuzzHost, which checks the form and the shown state and reconnects
// until its limit is passed. The link, the unit copy and the MainLinkState are shared between the
// sequencer and this loop, so the checks see what the sequencer has just changed.
constexpr int MAX_TICKS = 20000;
constexpr int MAX_RECONNECTS = 4;

void CheckShown(const ShownTexts& state) {
    FUZZ_CHECK(!HasInfOrNan(state.pointerPos), "pointer position text");
    FUZZ_CHECK(!HasInfOrNan(state.gauge), "gauge text");
    FUZZ_CHECK(!HasInfOrNan(state.output), "output text");
    FUZZ_CHECK(state.progress >= 0 && state.progress <= 100, "progress 0..100");
}

// Frames go out as printable ASCII of the frame alphabet only.
void CheckWritten(const std::string& sent) {
    for (char c : sent) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == 'S' || c == 'R' || c == 'P' ||
                        c == '?' || c == 'J';
        FUZZ_CHECK(ok, "only frame characters go out");
    }
}

// Does with each step what the window does: shows it, loads the form, and
// after a lost line connects again (a few times).
class FuzzHost {
public:
    FuzzHost(ShownTexts& state, const CalParams& working, StreamOpener& opener)
        : m_state(state), m_working(working), m_opener(opener) {}
    void Attach(UnitSequencer* seq) { m_seq = seq; }
    void Step() {
        StepOutcome outcome = m_seq->Step();
        if (outcome.shown) CheckShown(m_state);
        if (outcome.loadForm) LoadForm();
        if (outcome.lineLost) {
            ++portErrors;
            Reconnect(outcome);
        }
    }

    int loads = 0;
    int portErrors = 0;
    bool gaveUp = false;

private:
    void LoadForm() {
        FormModel form;
        SetupFormFields(form);
        ParamsIntoForm(form, m_working);
        for (const NumericFieldRule& def : FORM_FIELD_RULES) {
            FUZZ_CHECK(!HasInfOrNan(form.Field(def.id).Text()), "form field text");
        }
        ++loads;
    }
    void Reconnect(StepOutcome& outcome) {
        if (m_opener.Opens() > MAX_RECONNECTS) {
            gaveUp = true;
            return;
        }
        m_seq->Connect(ComNumber(1), &outcome);
        CheckShown(m_state);
    }

    ShownTexts& m_state;
    const CalParams& m_working;
    StreamOpener& m_opener;
    UnitSequencer* m_seq = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const LinkRequest REQUESTS[] = {LinkRequest::None, LinkRequest::ReadPages, LinkRequest::WritePages,
                                           LinkRequest::ReadZero};
    const LinkRequest request = REQUESTS[data[0] % 4];
    const int requestTick = data[1] * 4;
    const int timeout = 1 + data[2] % 64;  // short, so time-outs are reached
    TickStream stream(data + 3, size - 3);
    StreamOpener opener(stream);
    SharedLink shared(opener);
    DevLink& link = shared.Link();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    link.SetRxTimeout(timeout);
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    SetFactoryDefaults(working);
    FuzzHost host(state, working, opener);
    UnitSequencer seq(shared, unitCopy, state, working, zero);
    host.Attach(&seq);
    if (!seq.Connect(ComNumber(1))) return 0;
    if (request == LinkRequest::WritePages) unitCopy.params = working;
    if (request == LinkRequest::ReadZero) zero.shift = static_cast<uint16_t>(data[1] * 14 % 3600);

    int idleAfterEnd = 0;
    for (int tick = 0; tick < MAX_TICKS && !host.gaveUp; ++tick) {
        if (tick == requestTick && request != LinkRequest::None) schedule.request = request;
        if (opener.Current()) opener.Current()->Tick();
        host.Step();
        FUZZ_CHECK(Terminated(link.Rx(), LINK_BUFFER_SIZE), "m_rx terminated within 256");
        FUZZ_CHECK(Terminated(link.Tx(), LINK_BUFFER_SIZE), "m_tx terminated within 256");
        FUZZ_CHECK(link.TxIndex() >= 0 && link.TxIndex() < LINK_BUFFER_SIZE, "transmit index in the buffer");
        FUZZ_CHECK(seq.Page() >= 0 && seq.Page() < TRANSFER_PAGES, "a page run is within its pages");
        FUZZ_CHECK(schedule.request == LinkRequest::None || schedule.request == request,
                   "only the request made is pending");
        CheckShown(state);
        // After the input ends, one more time-out's worth of ticks lets the
        // last reply be judged; then stop.
        if (stream.AtEnd() && tick >= requestTick && ++idleAfterEnd > timeout + 60) break;
    }
    if (opener.Current()) CheckWritten(opener.Current()->Written());
    return 0;
}
