/*
 * Reads the program's command line and sets up the unit from it. ParseSimOptions walks the
 * arguments once, checks each value as it comes and compares options with each other only at the
 * end, so their order does not matter. ConfigureSimUnit then carries the result over to a unit.
 * Schedule and gauge are kept as text in between: they are parsed once to report errors and again
 * to build the objects. Paths and the choices about how the program runs are not used here but
 * stay in the options for the caller.
 */
#include "sim/SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/text/NumberText.h"
#include "sim/GaugeModel.h"
#include "sim/PointerSchedule.h"
#include "sim/SimUnit.h"

namespace {

// Limits and defaults are repeated here as plain text, so a changed range in ParseSimOptions needs
// the same change here.
const char* const USAGE =
    "usage: vornel-sim [options]\n"
    "Serves a simulated Vornel unit on a pseudo-terminal. The first line written to\n"
    "standard output is the device path (e.g. /dev/pts/5); open it as the unit's port.\n"
    "\n"
    "options:\n"
    "  --link PATH       also make PATH a symbolic link to the device (an existing\n"
    "                    symbolic link is replaced, any other file is left alone);\n"
    "                    removed again at exit\n"
    "  --memory FILE     keep the unit's memory, zero offset and trims in FILE: loaded\n"
    "                    at start when it exists (it then wins over --factory), saved\n"
    "                    after every write and at exit (written whole, then renamed)\n"
    "  --tap FILE        write every byte the unit receives to FILE (made new), as it\n"
    "                    arrives: what went over the line, stray bytes included\n"
    "  --factory         start with the factory parameters (default: a blank unit, all FF)\n"
    "  --status N        status code to report (default 82)\n"
    "  --firmware A.B.C  firmware version (default 1.0.7)\n"
    "  --device-type N   identification byte 0 (default 2)\n"
    "  --angle DEG       initial pointer position as the tool shows it (default 0)\n"
    "  --sweep DEG/S     let the pointer turn from the start\n"
    "  --pointer MS:TENTHS,...\n"
    "                    move the pointer on a schedule from the start: stops of time\n"
    "                    (ms) and position (tenths of a degree as the tool shows it),\n"
    "                    turned evenly between stops the shorter way round; two stops at\n"
    "                    one time make a step (\"0:0,3000:900,3000:1800\")\n"
    "  --noise TENTHS    the measured position jitters by up to TENTHS tenths of a degree\n"
    "                    (0 to 1800), the same jitter on every run\n"
    "  --noise-seed N    another jitter (default 1)\n"
    "  --gauge-error REF:DEG,...\n"
    "                    the gauge in front of the unit, with its errors: where its\n"
    "                    pointer stands (deg as the tool shows it) for a reference\n"
    "                    applied to it (gauge units, rising), in proportion between\n"
    "                    stops the shorter way round (\"0:225.4,50:0.9,100:134.2\")\n"
    "  --apply REF       the reference applied to the gauge from the start (needs\n"
    "                    --gauge-error; wins over --angle)\n"
    "  --dac-gain G      the loop's DAC drives G times its nominal current (0.5 to 2,\n"
    "                    default 1), as a meter in the loop sees it (console \"meter?\")\n"
    "  --dac-offset MA   and MA more (-5 to 5, default 0)\n"
    "  --form18          answer with the \"18 ... 18\" status form\n"
    "  --answer-init     answer the \"J0280\" line initialisation\n"
    "  --rehang          after a hang-up open a new pseudo-terminal, print its path on\n"
    "                    standard output (\"device PATH\") and go on; without it the\n"
    "                    program ends after a hang-up\n"
    "  --exit-on-eof     end when standard input closes (default: keep serving, so the\n"
    "                    program can run in the background)\n"
    "  --misstore-byte N a bad memory cell: every page write stores memory byte N (32 to\n"
    "                    255) with its lowest bit inverted, and is acknowledged as good\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "\n"
    "A hang-up (the command \"hangup\" or the fault \"hangup\") closes the device: the\n"
    "tool's side then sees the line gone. SIGTERM and SIGINT end the program cleanly.\n"
    "\n";

// The target is written only when the text is accepted, so a refused value leaves the default in
// place.
bool ParseInt(const std::string& text, int min, int max, int* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // An end that has not moved means no digits were found, which catches an empty text. The range
    // is tested while the value is still a long, before the cast could cut it.
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < min || v > max) return false;
    *value = static_cast<int>(v);
    return true;
}

bool ParseFirmware(const std::string& text, int (&firmware)[3]) {
    unsigned x, y, z;
    char tail;
    // The extra character at the end catches trailing text: "1.0.7" fills three fields and passes,
    // "1.0.7x" fills four and "1.0" only two, and both are refused.
    if (std::sscanf(text.c_str(), "%u.%u.%u%c", &x, &y, &z, &tail) != 3 || x > 255 || y > 255 || z > 255) return false;
    firmware[0] = static_cast<int>(x);
    firmware[1] = static_cast<int>(y);
    firmware[2] = static_cast<int>(z);
    return true;
}

}  // namespace

const char* SimUsage() { return USAGE; }

// Fills the options in place, so they must hold their defaults beforehand. On an error the options
// read so far stay set, and only the message is meant for use. When an option is repeated, the
// last value wins.
SimOptionsOutcome ParseSimOptions(const std::vector<std::string>& args, SimOptions* o, std::string* error) {
    // Stores the message and gives the matching outcome, so that a check can report and leave in
    // one statement.
    auto fail = [&](const std::string& message) {
        *error = message;
        return SimOptionsOutcome::Error;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value must be named here as well as in its branch below;
        // otherwise v stays empty and the value is read as an option of its own.
        const bool takesValue = a == "--link" || a == "--memory" || a == "--tap" || a == "--status" ||
                                a == "--device-type" || a == "--firmware" || a == "--angle" || a == "--sweep" ||
                                a == "--misstore-byte" || a == "--pointer" || a == "--noise" || a == "--noise-seed" ||
                                a == "--gauge-error" || a == "--apply" || a == "--dac-gain" || a == "--dac-offset";
        std::string v;
        if (takesValue) {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            // Moves the loop past the value. The name a still refers to the option, as it was
            // bound before the step. The next word is taken whatever it looks like, so negative
            // numbers such as "--sweep -5" work.
            v = args[++i];
        }
        // Ends the walk at once: later arguments are not looked at, and the checks between options
        // do not run. An error further left is still reported first.
        if (a == "--help" || a == "-h") {
            return SimOptionsOutcome::Help;
        } else if (a == "--version") {
            return SimOptionsOutcome::Version;
        } else if (a == "--link") {
            o->linkPath = v;
        } else if (a == "--memory") {
            o->memoryPath = v;
        } else if (a == "--tap") {
            // An empty argument can be given in quotes. It is refused here because an empty path
            // could not be told from the option being absent.
            if (v.empty()) return fail("--tap needs a file name");
            o->tapPath = v;
        } else if (a == "--factory") {
            o->factory = true;
        } else if (a == "--status") {
            if (!ParseInt(v, 0, 255, &o->status)) return fail("--status needs 0 to 255");
        } else if (a == "--device-type") {
            if (!ParseInt(v, 0, 255, &o->deviceType)) return fail("--device-type needs 0 to 255");
        } else if (a == "--firmware") {
            if (!ParseFirmware(v, o->firmware)) return fail("--firmware needs A.B.C, each 0 to 255");
        } else if (a == "--angle") {
            // Written as what is accepted, so that "nan" is refused too.
            if (!ParseWholeNumber(v, &o->angle) || !(o->angle >= 0.0 && o->angle < 360.0))
                return fail("--angle needs 0 to 359.9");
        } else if (a == "--sweep") {
            if (!ParseWholeNumber(v, &o->sweepRate) || !(o->sweepRate >= -3600.0 && o->sweepRate <= 3600.0))
                return fail("--sweep needs deg/s, at most 3600");
            // Kept apart from the rate, so that "--sweep 0" still counts as a sweep in the checks
            // at the end.
            o->sweep = true;
        } else if (a == "--form18") {
            o->form18 = true;
        } else if (a == "--answer-init") {
            o->answerInit = true;
        } else if (a == "--rehang") {
            o->rehang = true;
        } else if (a == "--exit-on-eof") {
            o->exitOnEof = true;
        } else if (a == "--misstore-byte") {
            // Bytes below 32 hold no page that a write sends.
            if (!ParseInt(v, 32, 255, &o->misstoredByte)) return fail("--misstore-byte needs 32 to 255");
        } else if (a == "--pointer") {
            // Parsed only to find errors while the user can still be told. The schedule itself is
            // thrown away, and ConfigureSimUnit builds it again from the text.
            PointerSchedule schedule;
            std::string why;
            if (!PointerSchedule::Parse(v, &schedule, &why)) return fail("--pointer: " + why);
            o->pointer = v;
        } else if (a == "--noise") {
            if (!ParseInt(v, 0, 1800, &o->noise)) return fail("--noise needs 0 to 1800 tenths of a degree");
        } else if (a == "--noise-seed") {
            // The upper limit is the largest 32-bit int, since the seed is read through ParseInt;
            // the console command takes seeds up to 4294967295.
            if (!ParseInt(v, 0, 2147483647, &o->noiseSeed)) return fail("--noise-seed needs 0 to 2147483647");
        } else if (a == "--gauge-error") {
            // Checked and then kept as text, in the same way as the pointer schedule.
            GaugeModel gauge;
            std::string why;
            if (!GaugeModel::Parse(v, &gauge, &why)) return fail("--gauge-error: " + why);
            o->gauge = v;
        } else if (a == "--apply") {
            if (!ParseWholeNumber(v, &o->appliedReference) || std::fabs(o->appliedReference) > 3276.7)
                return fail("--apply needs a reference from -3276.7 to 3276.7");
            // A separate flag is needed because 0 is a valid reference and cannot mean that none
            // was given.
            o->apply = true;
        } else if (a == "--dac-gain") {
            // Both limits are included. The test states what is accepted, which also turns away a
            // value that is not a number.
            if (!ParseWholeNumber(v, &o->dacGain) || !(o->dacGain >= 0.5 && o->dacGain <= 2.0))
                return fail("--dac-gain needs 0.5 to 2");
        } else if (a == "--dac-offset") {
            if (!ParseWholeNumber(v, &o->dacOffsetMa) || !(o->dacOffsetMa >= -5.0 && o->dacOffsetMa <= 5.0))
                return fail("--dac-offset needs -5 to 5 mA");
        } else {
            return fail("unknown option " + a + " (try --help)");
        }
    }
    // These checks wait for the end of the walk, so "--apply 50 --gauge-error ..." works in either
    // order.
    if (o->apply && o->gauge.empty()) return fail("--apply needs --gauge-error: a gauge to apply the reference to");
    // A sweep or a schedule would move the pointer away from where the gauge puts it. "--angle" is
    // not refused, as it only gives a starting position that a reference then replaces.
    if (o->apply && (o->sweep || !o->pointer.empty()))
        return fail("--apply and --sweep or --pointer all move the pointer; give one");
    if (o->sweep && !o->pointer.empty()) return fail("--sweep and --pointer both move the pointer; give one");
    return SimOptionsOutcome::Run;
}

// Expects options that ParseSimOptions has accepted: the casts to one byte rely on its ranges. The
// order of the calls matters where several of them set the pointer.
void ConfigureSimUnit(const SimOptions& o, SimUnit& unit) {
    unit.SetStatus(static_cast<uint8_t>(o.status));
    unit.SetDeviceType(static_cast<uint8_t>(o.deviceType));
    unit.SetFirmware(static_cast<uint8_t>(o.firmware[0]), static_cast<uint8_t>(o.firmware[1]),
                     static_cast<uint8_t>(o.firmware[2]));
    // Adding 0.5 before the cut rounds to the nearest tenth, which works because the angle is
    // never negative. 359.96 gives 3600, and the modulo makes it 0. This comes first so that a
    // sweep, schedule or reference can take over from it.
    unit.SetToolPosition(static_cast<uint16_t>(static_cast<long>(o.angle * 10.0 + 0.5) % 3600));
    if (o.sweep) unit.SetSweep(true, static_cast<int>(o.sweepRate * 10.0));
    unit.SetStatusLineForm18(o.form18);
    unit.SetAnswerInit(o.answerInit);
    unit.SetMisstoredByte(o.misstoredByte);
    PointerSchedule schedule;
    std::string why;
    // The text was parsed without error before, so a failure is not expected and is not reported;
    // the unit would then simply get no schedule.
    if (!o.pointer.empty() && PointerSchedule::Parse(o.pointer, &schedule, &why)) unit.SetPointerSchedule(schedule);
    unit.SetNoise(o.noise, static_cast<uint32_t>(o.noiseSeed));
    GaugeModel gauge;
    // The gauge must be in the unit before the next step, which needs it to find where the pointer
    // goes.
    if (!o.gauge.empty() && GaugeModel::Parse(o.gauge, &gauge, &why)) unit.SetGauge(gauge);
    // The result can be ignored, because a reference without a gauge was already refused. Coming
    // after the starting angle, this is what makes "--apply" win over "--angle".
    if (o.apply) unit.ApplyReference(o.appliedReference);
    unit.SetDacError(o.dacGain, o.dacOffsetMa);
}
