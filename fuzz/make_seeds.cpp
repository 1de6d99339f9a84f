// Writes the seed corpora from the real thing: frames built by the link,
// answered by the simulated unit, whole sessions of the sequencer against it,
// calibration files, profiles and images of real records, check files as a
// session saves them, points files and typed answers, and the simulated
// bench's replies to each instrument request.
// Usage: vornel-fuzz-seeds DIR   (creates DIR/<target>/...)

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/CalFile.h"
#include "files/CheckFile.h"
#include "files/ProcedureFile.h"
#include "instruments/CurrentMeter.h"
#include "instruments/PressureController.h"
#include "instsim/BenchController.h"
#include "instsim/BenchMeter.h"
#include "link/DevLink.h"
#include "session/UnitSequencer.h"
#include "session/UnitCopy.h"
#include "sim/SimPort.h"
#include "sim/SimUnit.h"
#include "support/SampleChecks.h"
#include "support/SampleRecords.h"

namespace {

// Writes one file per seed into a directory per fuzz target. Conversation seeds are recorded by
// letting the link, the sequencer or an instrument talk to a simulated partner and noting what the
// partner sends: a few selector bytes, then length-prefixed pieces, one per tick. The file, points
// and answer seeds are plain content without a head. Selectors are positions in lists that the
// targets hold too, so both sides have to change together. Every builder ends in Save, which puts
// g_root in front of the path, so main sets it before calling them.
std::string g_root;

// mkdir fails on a directory that is already there, the usual case after the first file, so its
// result is not looked at. A file that cannot be opened is reported and skipped, and the remaining
// seeds are still written.
void Save(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = g_root + "/" + target;
    mkdir(g_root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) {
        std::perror(name.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// One tick's piece in the tick stream (FuzzSupport.h); long pieces are split.
void AppendTick(std::string& stream, const std::string& piece) {
    // The length byte stops at 254 because 0xFF marks a hang-up in the stream. A piece of 300
    // bytes becomes two ticks, 254 and 46. The loop body runs once even for an empty piece and
    // writes a single zero byte: a quiet tick.
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(254, piece.size() - at);
        stream += static_cast<char>(n);
        stream.append(piece, at, n);
        at += n;
    } while (at < piece.size());
}

class NoOpener : public PortOpener {
public:
    std::unique_ptr<SerialPort> Open(ComNumber, std::string*) override { return nullptr; }
};

// The unit gets the frame whole, then 1000 of simulated time at once so that its reply falls due,
// and is read out in blocks until it has nothing more to send. A fault has to be injected before
// this call to affect the reply.
std::string Answer(SimUnit& unit, const std::string& frame) {
    unit.Receive(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    unit.Advance(1000);
    std::string reply;
    uint8_t buf[512];
    size_t n;
    while ((n = unit.Transmit(buf, sizeof buf)) > 0) reply.append(reinterpret_cast<char*>(buf), n);
    return reply;
}

// The request frame of a command with a reply to decode.
Frame ReadFrame(FrameType type, int address, int page) {
    switch (type) {
        case FrameType::Ident:
            return EncodeIdent(address);
        case FrameType::Debug1:
            return EncodeDebug1(address);
        case FrameType::Debug2:
            return EncodeDebug2(address);
        case FrameType::ReadZero:
            return EncodeReadZero(address);
        case FrameType::ReadTrim:
            return EncodeReadTrim(address);
        case FrameType::ReadPage:
            return EncodeReadPage(address, page);
        default:
            return EncodeStatus(address);
    }
}

void ReplySeeds() {
    // sel goes out as the selector byte, so this order has to match TYPES in fuzz_reply.cpp.
    const FrameType types[] = {FrameType::Status,   FrameType::Ident,    FrameType::Debug1,  FrameType::Debug2,
                               FrameType::ReadZero, FrameType::ReadTrim, FrameType::ReadPage};
    NoOpener none;
    DevLink link(none);
    SimUnit unit;
    unit.LoadParams(SampleRecord());
    unit.SetToolPosition(900);
    for (int sel = 0; sel < 7; ++sel) {
        const bool paged = types[sel] == FrameType::ReadPage;
        for (int page = paged ? FIRST_PAGE : 0; page <= (paged ? LAST_PAGE : 0); ++page) {
            // The link was never opened, so the frame is fetched from its transmit buffer and
            // handed to the unit directly.
            link.Send(ReadFrame(types[sel], link.BusAddress(), page));
            const std::string reply = Answer(unit, link.Tx());
            // The braced list keeps zero bytes, which a C string would end at. 249 becomes a
            // time-out of 250 in the target.
            const std::string head = {static_cast<char>(sel), static_cast<char>(page), static_cast<char>(249)};
            const std::string name = "t" + std::to_string(CommandNumber(types[sel])) + "_p" + std::to_string(page);
            std::string whole = head;
            AppendTick(whole, reply);
            Save("reply", name, whole);
            if (page > FIRST_PAGE) continue;
            // The same reply dribbling in, three characters a tick, with quiet ticks between.
            std::string pieces = head;
            for (size_t i = 0; i < reply.size(); i += 3) {
                AppendTick(pieces, reply.substr(i, 3));
                AppendTick(pieces, "");
            }
            Save("reply", name + "_pieces", pieces);
        }
    }
    // Spoiled replies as the unit produces them, and the "18" status form.
    const std::pair<SimFault, const char*> faults[] = {
        {SimFault::BadStatus, "bad"}, {SimFault::Garbled, "garbled"}, {SimFault::Short, "short"}};
    for (const auto& [fault, name] : faults) {
        link.Send(EncodeReadPage(link.BusAddress(), 5));
        unit.InjectFault(fault);
        // 6 is ReadPage in the list above, and 5 repeats the page asked for, so the target decodes
        // into the same page.
        std::string s = {6, 5, static_cast<char>(249)};
        AppendTick(s, Answer(unit, link.Tx()));
        Save("reply", std::string("page5_") + name, s);
    }
    unit.SetStatusLineForm18(true);
    link.Send(EncodeStatus(link.BusAddress()));
    std::string s = {0, 0, static_cast<char>(249)};
    AppendTick(s, Answer(unit, link.Tx()));
    Save("reply", "status_form18", s);
    // Two replies back to back, and a hang-up mid-reply.
    unit.SetStatusLineForm18(false);
    link.Send(EncodeStatus(link.BusAddress()));
    s = {0, 0, static_cast<char>(249)};
    const std::string status = Answer(unit, link.Tx());
    AppendTick(s, status + status);
    Save("reply", "status_twice", s);
    s = {0, 0, static_cast<char>(249)};
    AppendTick(s, status.substr(0, 7));
    // Appended directly, not through AppendTick, since 0xFF is the hang-up mark itself and not the
    // length of a piece. The line drops after seven characters of the status reply.
    s += static_cast<char>(0xFF);
    Save("reply", "status_hangup", s);
}

// The sequencer against the simulated unit, recorded tick by tick as the
// fuzz target's port replays it.
class RecordingPort : public SerialPort {
public:
    // The unit and the string are borrowed and must outlive the port. Writes reach the unit at
    // once, but its answers come by another way: SequencerSeed takes them from the unit, records
    // them and adds them to the string.
    RecordingPort(SimUnit& unit, std::string& arrived) : m_unit(unit), m_arrived(arrived) {}
    int Read(uint8_t* buffer, int max) override {
        const int n = std::min<int>(max, static_cast<int>(m_arrived.size()));
        std::copy(m_arrived.begin(), m_arrived.begin() + n, buffer);
        m_arrived.erase(0, static_cast<size_t>(n));
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        m_unit.Receive(data, static_cast<size_t>(length));
        return length;
    }
    bool IsUsable() const override { return true; }

private:
    SimUnit& m_unit;
    std::string& m_arrived;
};

class RecordingOpener : public PortOpener {
public:
    RecordingOpener(SimUnit& unit, std::string& arrived) : m_unit(unit), m_arrived(arrived) {}
    std::unique_ptr<SerialPort> Open(ComNumber, std::string*) override {
        return std::make_unique<RecordingPort>(m_unit, m_arrived);
    }

private:
    SimUnit& m_unit;
    std::string& m_arrived;
};

// requestSel picks from REQUESTS, and faultAfter is the tick before whose step the fault is set;
// -1 matches no tick. The recording ends when the request is finished, for requestSel 0 at tick
// 301, and at the latest after 3000 ticks.
void SequencerSeed(const char* name, uint8_t requestSel, uint8_t status, SimFault fault, int faultAfter) {
    static const LinkRequest REQUESTS[] = {LinkRequest::None, LinkRequest::ReadPages, LinkRequest::WritePages,
                                           LinkRequest::ReadZero};
    const uint8_t requestAt = 20;  // tick 80: after the first poll and identification
    SimUnit unit;
    unit.LoadParams(SampleRecord());
    unit.SetStatus(status);
    unit.SetToolPosition(450);
    std::string arrived;
    RecordingOpener opener(unit, arrived);
    SharedLink shared(opener);
    DevLink& link = shared.Link();
    LinkSchedule& schedule = shared.Schedule();
    UnitCopy unitCopy;
    // Has to agree with the 63 in the stream head: the target computes 1 + 63 % 64 = 64. With
    // another time-out the replay could give up on a reply at a different tick than the recording.
    link.SetRxTimeout(64);
    ShownTexts state;
    CalParams working{};
    ZeroRun zero;
    SetFactoryDefaults(working);
    UnitSequencer seq(shared, unitCopy, state, working, zero);
    seq.Connect(ComNumber(1));
    if (REQUESTS[requestSel] == LinkRequest::WritePages) unitCopy.params = working;
    std::string stream = {static_cast<char>(requestSel), static_cast<char>(requestAt), 63};
    bool started = false;
    for (int tick = 0; tick < 3000; ++tick) {
        if (tick == requestAt * 4 && requestSel != 0) schedule.request = REQUESTS[requestSel];
        if (tick == faultAfter) unit.InjectFault(fault);
        // Time moves before the unit is asked for output, and the piece is recorded and delivered
        // before the step. The target likewise ticks its port ahead of the sequencer, so a reply
        // is seen on the same tick in both.
        unit.Advance(10);
        std::string piece;
        uint8_t buf[512];
        size_t n;
        while ((n = unit.Transmit(buf, sizeof buf)) > 0) piece.append(reinterpret_cast<char*>(buf), n);
        arrived += piece;
        AppendTick(stream, piece);
        seq.Step();
        // Without this flag the end condition would already hold during idle polling before tick
        // 80, when no request is pending yet.
        if (schedule.request != LinkRequest::None) started = true;
        if ((requestSel == 0 && tick > 300) ||
            (started && schedule.request == LinkRequest::None && seq.State() == SequencerState::Poll &&
             !shared.Exchange().AwaitingReply()))
            break;
    }
    Save("sequencer", name, stream);
}

void FileSeeds() {
    const std::string three = CalFileText(SampleRecord());
    const std::string factory = CalFileText(FactoryRecord());
    Save("calfile", "worked_example.cal", three);
    Save("calfile", "factory.cal", factory);
    std::string lf = three;
    // Only the carriage return is changed, so a CR LF pair becomes two line feeds, with an empty
    // line after the text line.
    for (char& c : lf)
        if (c == '\r') c = '\n';
    Save("calfile", "worked_example_lf.cal", lf);
    Save("ini", "worked_example.cal", three);
    Save("ini", "vornel.ini", "[COM SETTINGS]\r\nCOM PORT=1\r\n");
    // Mixes CR LF, lone CR and lone LF endings, repeats a section and a key in the other case, and
    // has a negative and a hexadecimal value.
    Save("ini", "mixed.ini", "[A]\nk=1\r\n\r[a]\rK=2\n[B]\r\nx=-7\ny=0x1F\n");

    DeviceImage image;
    PackImage(SampleRecord(), image);
    Save("image", "worked_example.bin", std::string(image.begin(), image.end()));
    PackImage(FactoryRecord(), image);
    Save("image", "factory.bin", std::string(image.begin(), image.end()));
    FillImage(image);
    Save("image", "blank.bin", std::string(image.begin(), image.end()));
}

// Check files as a session saves them (this format and the first, which named
// no unit), the points files of an unattended check, and typed answers.
void CheckSeeds() {
    Save("checkfile", "as_found.json", CheckFileText(AsFoundSample()));
    Save("checkfile", "as_left_falling_meter.json", CheckFileText(AsLeftSample()));
    CheckRecord unnamed = AsFoundSample();
    unnamed.unit.reset();
    Save("checkfile", "first_format.json", CheckFileText(unnamed));

    Save("points", "plain.csv", "0,0\n25,25.1\n50,50\n75,74.9\n100,100\n");
    Save("points", "header_meter.csv", "target,reference,meter\r\n0,0,4.01\r\n\r\n100,100,19.98\r\n");
    Save("points", "bom_units.csv", "\xEF\xBB\xBFtarget, reference\n-12.5, -12.5\n160, 160.2\n");

    Save("answers", "reference.txt", "50.2");
    Save("answers", "blanks.txt", " \t-0.5e1\t ");
    Save("answers", "empty.txt", "");
}
// The bench's side of one instrument request: what it sends on each 10 ms tick,
// as fuzz_instruments replays it.
class BenchSeedPort : public SerialPort {
public:
    BenchSeedPort(BenchResponder& bench, const int64_t& now) : m_bench(bench), m_now(now) {}
    void Arrive(const std::string& piece) { m_arrived += piece; }
    int Read(uint8_t* buffer, int max) override {
        const int n = std::min<int>(max, static_cast<int>(m_arrived.size()));
        std::copy(m_arrived.begin(), m_arrived.begin() + n, buffer);
        m_arrived.erase(0, static_cast<size_t>(n));
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        m_bench.Receive(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), m_now);
        return length;
    }
    bool IsUsable() const override { return true; }

private:
    BenchResponder& m_bench;
    const int64_t& m_now;
    std::string m_arrived;
};

// Seed: [request] [table] then the ticks the bench answered the request with.
template <typename Instrument, typename Table>
void InstrumentSeed(const char* name, uint8_t request, uint8_t table, BenchResponder& bench, const Table& tableRow,
                    void (*begin)(Instrument&, int64_t), const std::string& fault = std::string()) {
    int64_t now = 0;
    auto port = std::make_unique<BenchSeedPort>(bench, now);
    // The instrument takes ownership of the port on the next line; this plain pointer lets the
    // loop put bytes in, and is good while the instrument keeps the port.
    BenchSeedPort* raw = port.get();
    Instrument instrument(std::move(port), tableRow, "COM5");
    if (fault == "half") bench.Faults().half = 1;
    if (fault == "garbage") bench.Faults().garbage = 1;
    if (fault == "error") bench.Faults().errors.push_back(-222);
    begin(instrument, now);
    std::string stream;
    stream += static_cast<char>(request);
    stream += static_cast<char>(table);
    // At 10 ms a tick, 400 ticks allow 4 seconds. An instrument that is no longer busy ends the
    // recording sooner, with the piece that finished the request.
    for (int tick = 0; tick < 400 && instrument.Busy(); ++tick) {
        now += 10;
        const std::string piece = bench.TakeDue(now);
        AppendTick(stream, piece);
        raw->Arrive(piece);
        instrument.Tick(now);
    }
    Save("instruments", name, stream);
}

void InstrumentSeeds() {
    // One controller answers its nine seeds in turn. State it keeps from one seed is there for the
    // next, so changing their order can change the recorded bytes.
    BenchController controller;
    BenchMeter meter;
    const ControllerTable& generic = ControllerTables()[0];
    const ControllerTable& shortForm = ControllerTables()[1];
    using C = PressureController;
    using M = CurrentMeter;
    // The second number must be the index of the table row passed along: the seed stores the
    // number, the instrument uses the row. The type is named because it cannot be deduced from a
    // lambda.
    InstrumentSeed<C>("identify", 0, 0, controller, generic, [](C& c, int64_t t) { c.BeginIdentify(t); });
    InstrumentSeed<C>("set_point", 1, 0, controller, generic,
                      [](C& c, int64_t t) { c.BeginSetPoint(40.0, PressureUnit::Bar, t); });
    InstrumentSeed<C>("control_on", 2, 0, controller, generic, [](C& c, int64_t t) { c.BeginStartControl(t); });
    InstrumentSeed<C>("vent", 3, 0, controller, generic, [](C& c, int64_t t) { c.BeginVent(t); });
    InstrumentSeed<C>("read", 4, 0, controller, generic, [](C& c, int64_t t) { c.BeginRead(t); });
    InstrumentSeed<C>("read_crlf", 4, 1, controller, shortForm, [](C& c, int64_t t) { c.BeginRead(t); });
    InstrumentSeed<C>(
        "read_half", 4, 0, controller, generic, [](C& c, int64_t t) { c.BeginRead(t); }, "half");
    InstrumentSeed<C>(
        "read_garbage", 4, 0, controller, generic, [](C& c, int64_t t) { c.BeginRead(t); }, "garbage");
    InstrumentSeed<C>(
        "set_point_error", 1, 0, controller, generic,
        [](C& c, int64_t t) { c.BeginSetPoint(40.0, PressureUnit::Bar, t); }, "error");
    // Meter requests carry 0x80 and controller requests stay below it, which keeps the two apart
    // in one selector byte.
    InstrumentSeed<M>("meter_identify", 0x80, 0, meter, MeterTables()[0], [](M& m, int64_t t) { m.BeginIdentify(t); });
    InstrumentSeed<M>("meter_configure", 0x81, 0, meter, MeterTables()[0],
                      [](M& m, int64_t t) { m.BeginConfigure(t); });
    InstrumentSeed<M>("meter_read", 0x82, 0, meter, MeterTables()[0], [](M& m, int64_t t) { m.BeginRead(t); });
    InstrumentSeed<M>("meter_measure", 0x82, 1, meter, MeterTables()[1], [](M& m, int64_t t) { m.BeginRead(t); });
}

// Procedure files: the default, and one that takes every key away from its default.
void ProcedureSeeds() {
    Save("procedure", "default.json", ProcedureFileText(DefaultProcedure()));
    Procedure p;
    p.name = "g100-trim";
    p.unitType = "G100";
    p.tagPattern = "PT-1?*";
    p.plan.points = {0, 100, 250};
    p.plan.scale = PointScale::GaugeUnits;
    p.plan.falling = true;
    p.plan.meter = true;
    // One of table and zero has to be Never: fuzz_procedure.cpp checks that a loaded procedure
    // does not adjust both. As zero is set below, the table stays off.
    p.table = AdjustWhen::Never;
    p.loopTrim = AdjustWhen::Always;
    p.zero = AdjustWhen::WhenAsFoundFails;
    p.trimBandMa = 0.004;
    p.intervalDays = 180;
    p.references = {"pressure reference", "current meter"};
    Save("procedure", "trim_and_zero.json", ProcedureFileText(p));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornel-fuzz-seeds DIR\n");
        return 2;
    }
    g_root = argv[1];
    ReplySeeds();
    SequencerSeed("poll_online", 0, 82, SimFault::None, -1);
    SequencerSeed("poll_service", 0, 150, SimFault::None, -1);
    SequencerSeed("read", 1, 82, SimFault::None, -1);
    // The request is made at tick 80, so a fault at 200, or at 300 for the garbled write, comes
    // after it and not during the first poll and identification.
    SequencerSeed("read_bad_page", 1, 82, SimFault::BadStatus, 200);
    SequencerSeed("write", 2, 82, SimFault::None, -1);
    SequencerSeed("write_garbled_ack", 2, 82, SimFault::Garbled, 300);
    SequencerSeed("zero", 3, 82, SimFault::None, -1);
    FileSeeds();
    CheckSeeds();
    ProcedureSeeds();
    InstrumentSeeds();
    return 0;
}
