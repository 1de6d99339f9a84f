// The instruments' replies: whatever a controller or meter (or whatever is on
// its port) sends, in whatever pieces, ends the request within its bounded
// waits with a typed result; a Done request holds only readings in their form,
// and every message is printable.
//
// Input: [request] [table] then a tick stream (FuzzSupport.h); each tick is
// 10 ms of the link's timer.

#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "instruments/CurrentMeter.h"
#include "instruments/PressureController.h"
#include "instruments/ScpiReplies.h"

namespace {

constexpr int TICK_MS = 10;
// Each reply waits at most its time-out; a request has a few steps, each with
// its error queries: far below this many ticks.
constexpr int MAX_TICKS = 60000;

void CheckPrintable(const std::string& text, const char* what) {
    for (char c : text) FUZZ_CHECK(c >= 0x20 && c < 0x7F, what);
}

// What went to the instrument: the table's command lines only.
void CheckWritten(const std::string& written) {
    for (char c : written) FUZZ_CHECK((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n', "only command text is sent");
}

template <typename Instrument>
void Drive(Instrument& instrument, StreamPort& port, int64_t& now) {
    for (int tick = 0; tick < MAX_TICKS && instrument.Busy(); ++tick) {
        port.Tick();
        now += TICK_MS;
        instrument.Tick(now);
    }
    FUZZ_CHECK(!instrument.Busy(), "every request ends within its bounded waits");
    const InstrumentStatus status = instrument.Status();
    FUZZ_CHECK(status != InstrumentStatus::Idle, "a started request has a result");
    if (status == InstrumentStatus::Done) {
        FUZZ_CHECK(instrument.Message().empty(), "a request that is done has no fault message");
    } else {
        FUZZ_CHECK(!instrument.Message().empty(), "every fault says what it is");
    }
    CheckPrintable(instrument.Message(), "messages are printable");
}

void CheckIdentity(const InstrumentIdentity& id) {
    CheckPrintable(id.maker + id.model + id.serial + id.firmware, "the identity is printable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t request = data[0];
    const uint8_t tableIndex = data[1];
    TickStream stream(data + 2, size - 2);
    std::string whole(reinterpret_cast<const char*>(data + 2), size - 2);
    // The parsers alone, on the raw bytes: a value they give is in its form.
    if (const std::optional<double> number = ParseScpiNumber(whole)) FUZZ_CHECK(std::isfinite(*number), "finite");
    if (const std::optional<InstrumentIdentity> id = ParseIdentity(whole)) CheckIdentity(*id);
    if (const std::optional<ScpiError> error = ParseScpiError(whole)) CheckPrintable(error->text, "error text");

    auto port = std::make_unique<StreamPort>(stream);
    StreamPort* raw = port.get();
    int64_t now = 0;
    if (request & 0x80) {
        const std::vector<MeterTable>& tables = MeterTables();
        CurrentMeter meter(std::move(port), tables[tableIndex % tables.size()], "COM6");
        switch (request % 3) {
            case 0:
                meter.BeginIdentify(now);
                break;
            case 1:
                meter.BeginConfigure(now);
                break;
            default:
                meter.BeginRead(now);
                break;
        }
        Drive(meter, *raw, now);
        if (meter.Status() == InstrumentStatus::Done) FUZZ_CHECK(std::isfinite(meter.CurrentMa()), "a finite current");
        CheckIdentity(meter.Identity());
        CheckWritten(raw->Written());  // while the meter still owns the port
    } else {
        const std::vector<ControllerTable>& tables = ControllerTables();
        PressureController controller(std::move(port), tables[tableIndex % tables.size()], "COM5");
        switch (request % 6) {
            case 0:
                controller.BeginIdentify(now);
                break;
            case 1:
                controller.BeginSetPoint(40.0, PressureUnit::Bar, now);
                break;
            case 2:
                controller.BeginStartControl(now);
                break;
            case 3:
                controller.BeginVent(now);
                break;
            default:
                controller.BeginRead(now);
                break;
        }
        Drive(controller, *raw, now);
        if (controller.Status() == InstrumentStatus::Done)
            FUZZ_CHECK(std::isfinite(controller.Reading().pressure), "a finite pressure");
        CheckIdentity(controller.Identity());
        CheckWritten(raw->Written());
    }
    return 0;
}
