/*
 * Turns one typed line into calls on the simulated unit and a reply to print. RunConsoleCommand
 * splits the line into words, picks a branch by the first word and checks the arguments before it
 * touches the unit, so a line with bad arguments changes nothing. Ending the program and dropping
 * the line are not done here: they go back to the caller as the reply's action. Angles travel as
 * whole tenths of a degree in 16 bits, with 0xFFFF for no position. Nothing is kept between lines
 * except what the unit itself holds.
 */
#include "sim/SimConsole.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "model/unit/Angles.h"
#include "model/text/NumberText.h"

namespace {

// long long: a seed up to 4294967295 fits where long has 32 bits (Windows).
bool ParseLong(const std::string& text, long long min, long long max, long long* value) {
    // strtoll makes 0 of an empty text and leaves end on the terminator, so without this test a
    // missing argument would pass as the number 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno when a number overflows but does not reset it on success, so an old value
    // would make a good number look bad.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be the number: "12x" leaves end on the x and is refused. The value is
    // written only on success, so callers can preset a default.
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

// Degrees 0 <= d < 360 to tenths.
bool ParseAngle(const std::string& text, uint16_t* tenths) {
    double deg;
    // Rounding can reach a full turn: 359.96 passes the range test, becomes 3600 tenths and is
    // folded to 0 by the modulo. The result therefore stays within 0 to 3599.
    if (!ParseWholeNumber(text, &deg) || deg < 0.0 || deg >= 360.0) return false;
    *tenths = static_cast<uint16_t>(std::lround(deg * 10.0) % 3600);
    return true;
}

// Only the exact lower-case words count; for anything else the target is left unset, so a caller
// must not read it after false.
bool ParseOnOff(const std::string& text, bool* on) {
    if (text == "on")
        *on = true;
    else if (text == "off")
        *on = false;
    else
        return false;
    return true;
}

std::string Tenths(uint16_t v) {
    // The marker must be caught before formatting, or it would be shown as an angle of 65535
    // tenths.
    if (v == 0xFFFF) return "none";
    return TenthsText(v);
}

// Both helpers add the line end themselves, so callers pass the text without one.
ConsoleReply Ok(const std::string& what) { return {"ok " + what + "\n", ConsoleAction::None}; }
ConsoleReply Error(const std::string& what) { return {"error: " + what + "\n", ConsoleAction::None}; }

struct FaultName {
    const char* name;
    SimFault fault;
};
// The spellings accepted by both "fault" and "every", compared exactly. A new fault needs a row
// here and its name in the help text.
const FaultName FAULTS[] = {
    {"none", SimFault::None},       {"noreply", SimFault::NoReply}, {"bad", SimFault::BadStatus},
    {"garbled", SimFault::Garbled}, {"short", SimFault::Short},     {"delay", SimFault::Delay},
    {"silent", SimFault::Silent},   {"hangup", SimFault::HangUp},
};

}  // namespace

// The defaults and limits in this text are written by hand: the 10 deg/s of "sweep" and the 1000
// ms of "delay" must be changed together with RunConsoleCommand.
std::string ConsoleHelp() {
    return "commands (one per line):\n"
           "  angle DEG            pointer position as the tool shows it (0 <= DEG < 360)\n"
           "  raw DEG              sensor angle in the unit's own frame, before the zero offset\n"
           "  zero DEG             the unit's zero offset\n"
           "  sweep on [DEG/S]|off let the pointer turn (default 10 deg/s; negative turns back)\n"
           "  pointer MS:TENTHS,...|off  move the pointer on a schedule from now: stops of\n"
           "                       time (ms) and position (0.1 deg as the tool shows it), turned\n"
           "                       evenly between them; two stops at one time make a step\n"
           "  noise TENTHS [SEED]  the measured position jitters by up to TENTHS (0 off)\n"
           "  apply REF            apply the reference REF to the gauge (--gauge-error): its\n"
           "                       pointer goes where the gauge puts it\n"
           "  meter?               the loop current a meter reads now (--dac-gain, --dac-offset)\n"
           "  notarget on|off      no pointer in sight: positions FFFF\n"
           "  status N             status code to report (82 Online, 113 Busy, other Error)\n"
           "  fault NAME [COUNT] [MS]  spoil the next COUNT replies; NAME is none, noreply, bad,\n"
           "                       garbled, short, delay (MS, default 1000), silent or hangup\n"
           "  silent on|off        stop answering / answer again\n"
           "  hangup               drop the line now\n"
           "  random SHARE [SEED]  spoil that share (0..1) of all replies at random\n"
           "  every N NAME [MS]    spoil every Nth reply from now on with fault NAME (as for\n"
           "                       fault, not silent; N 0 stops it)\n"
           "  form18 on|off        answer with the \"18 ... 18\" status form\n"
           "  init on|off          answer the \"J0280\" line initialisation\n"
           "  dump                 show the unit's state and memory\n"
           "  quit                 end the program\n"
           "  help                 this text\n";
}

std::string DumpUnit(const SimUnit& unit) {
    std::ostringstream out;
    const uint16_t unitPos = unit.UnitPosition();
    // The marker is passed on as it is, since the angle arithmetic would turn it into a position
    // that looks real.
    const uint16_t toolPos = unitPos == 0xFFFF ? 0xFFFF : AngleDiff(1800, unitPos);
    const uint16_t current = unit.OutputCurrent();
    char line[160];
    snprintf(line, sizeof line, "status %u  override %04X  silent %s  hung up %s\n", unit.Status(), unit.OverrideWord(),
             unit.Silent() ? "yes" : "no", unit.HungUp() ? "yes" : "no");
    out << line;
    out << "position " << Tenths(toolPos) << " deg (unit frame " << Tenths(unitPos) << ", sensor "
        << Tenths(unit.RawAngle()) << ", zero offset " << Tenths(unit.ZeroOffset()) << ")"
        << (unit.Sweeping() ? "  sweeping" : "") << "\n";
    // Here 0xFFFF stands for an output without a valid current, so it must not reach the division
    // below.
    if (current == 0xFFFF) {
        out << "output Err Cal\n";
    } else {
        // The current counts in 1/128 mA: 512 prints as 4.00 mA and 2560 as 20.00 mA. The raw
        // count follows in brackets.
        snprintf(line, sizeof line, "output %.2f mA (%u)\n", current / 128.0, current);
        out << line;
    }
    const auto trim = unit.LoopTrim();
    snprintf(line, sizeof line, "trim %u %u %u %u %u\n", trim[0], trim[1], trim[2], trim[3], trim[4]);
    out << line;
    const SimUnit::Stats& s = unit.GetStats();
    out << "frames " << s.frames << "  inits " << s.inits << "  faults " << s.faults << "  hangups " << s.hangups
        << "\n";
    for (int page = 0; page < IMAGE_SIZE / PAGE_SIZE; ++page) {
        // n is the length of the text so far. Each byte is appended at that point and adds three
        // characters, a blank and two hex digits, so the line buffer must grow if the page size
        // does.
        int n = snprintf(line, sizeof line, "page %2d ", page);
        for (int k = 0; k < PAGE_SIZE; ++k)
            n += snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02X",
                          unit.Memory()[static_cast<std::size_t>(page * PAGE_SIZE + k)]);
        out << line << "\n";
    }
    return out.str();
}

// Runs one command to its end. The first word selects the branch, and each branch returns its own
// reply, so only an unknown word gets as far as the last line.
ConsoleReply RunConsoleCommand(SimUnit& unit, const std::string& line, bool allowHangUps) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Extraction skips blanks of any length, so "angle   90 " gives the same two words as "angle
    // 90".
    for (std::string w; in >> w;) words.push_back(w);
    // The default reply has an empty text and no action, so a blank line prints nothing.
    if (words.empty()) return {};
    const std::string& cmd = words[0];
    const size_t args = words.size() - 1;
    // Index 0 is the command itself. An index past the end gives an empty string, which ParseLong
    // and ParseOnOff refuse, so a missing argument needs no test of its own there.
    auto arg = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };

    if (cmd == "help") return {ConsoleHelp(), ConsoleAction::None};
    if (cmd == "quit") return {"ok bye\n", ConsoleAction::Quit};
    // The reply is only an announcement; the caller has to act on HangUp, as the unit is not told
    // here.
    if (cmd == "hangup") return {"ok hanging up\n", ConsoleAction::HangUp};
    if (cmd == "dump") return {DumpUnit(unit) + "ok\n", ConsoleAction::None};
    // The three commands share one check and differ only in the setter. A new zero offset leaves a
    // running schedule in place, unlike the two that set a position.
    if (cmd == "angle" || cmd == "raw" || cmd == "zero") {
        uint16_t tenths;
        if (args != 1 || !ParseAngle(arg(1), &tenths)) return Error(cmd + " needs degrees, 0 to 359.9");
        // A position set by hand ends a schedule that would move the pointer on.
        if (cmd != "zero") unit.SetPointerSchedule(PointerSchedule());
        if (cmd == "angle")
            unit.SetToolPosition(tenths);
        else if (cmd == "raw")
            unit.SetRawAngle(tenths);
        else
            unit.SetZeroOffset(tenths);
        return Ok(cmd + " " + Tenths(tenths));
    }
    if (cmd == "sweep") {
        bool on;
        // A rate is allowed only after "on": "sweep off 5" is refused. The tests run from left to
        // right, so on is set before it is read.
        if (args < 1 || args > 2 || !ParseOnOff(arg(1), &on) || (!on && args == 2))
            return Error("sweep on [DEG/S] | sweep off");
        double rate = 10.0;
        if (args == 2 && (!ParseWholeNumber(arg(2), &rate) || std::fabs(rate) > 3600.0))
            return Error("sweep rate in deg/s, at most 3600");
        // The unit takes tenths of a degree per second: the default 10.0 becomes 100, and -2.5
        // becomes -25 and turns back.
        unit.SetSweep(on, static_cast<int>(std::lround(rate * 10.0)));
        return Ok(on ? "sweeping" : "sweep off");
    }
    if (cmd == "pointer") {
        if (args != 1) return Error("pointer MS:TENTHS,... | pointer off");
        // A fresh schedule is empty, and handing an empty one to the unit is how "pointer off"
        // stops the movement. A text that fails to parse returns first, so the old schedule goes
        // on.
        PointerSchedule schedule;
        std::string why;
        if (arg(1) != "off" && !PointerSchedule::Parse(arg(1), &schedule, &why)) return Error("pointer: " + why);
        unit.SetPointerSchedule(schedule);
        return Ok(schedule.Empty() ? "pointer off"
                                   : "pointer schedule of " + std::to_string(schedule.Stops().size()) + " stops");
    }
    if (cmd == "apply") {
        double reference = 0.0;
        if (args != 1 || !ParseWholeNumber(arg(1), &reference) || std::fabs(reference) > 3276.7)
            return Error("apply needs a reference from -3276.7 to 3276.7");
        // The unit refuses when it has no gauge. This must come before the reply is built, because
        // that asks the gauge for its position.
        if (!unit.ApplyReference(reference)) return Error("apply needs a gauge: start with --gauge-error");
        return Ok("apply " + arg(1) + " at " + Tenths(unit.Gauge().PositionFor(reference)) + " deg");
    }
    if (cmd == "meter?") {
        char text[64];
        snprintf(text, sizeof text, "meter %.4f mA", unit.MeterCurrentMa());
        return Ok(text);
    }
    if (cmd == "noise") {
        // The seed starts at 1 on each call, so "noise 5" without a seed means the same as "noise
        // 5 1" and does not keep an earlier seed.
        long long tenths = 0, seed = 1;
        if (args < 1 || args > 2 || !ParseLong(arg(1), 0, 1800, &tenths))
            return Error("noise TENTHS [SEED], TENTHS 0 to 1800");
        if (args == 2 && !ParseLong(arg(2), 0, 4294967295LL, &seed)) return Error("noise seed 0 to 4294967295");
        unit.SetNoise(static_cast<int>(tenths), static_cast<uint32_t>(seed));
        return Ok("noise " + std::to_string(tenths));
    }
    // These four switches share one syntax, and the last else stands for "init". A name added to
    // this condition needs a branch of its own, or it would switch the init answer.
    if (cmd == "notarget" || cmd == "silent" || cmd == "form18" || cmd == "init") {
        bool on;
        if (args != 1 || !ParseOnOff(arg(1), &on)) return Error(cmd + " on|off");
        if (cmd == "notarget")
            unit.SetNoTarget(on);
        else if (cmd == "silent")
            unit.SetSilent(on);
        else if (cmd == "form18")
            unit.SetStatusLineForm18(on);
        else
            unit.SetAnswerInit(on);
        return Ok(cmd + (on ? " on" : " off"));
    }
    if (cmd == "status") {
        long long v;
        // The range is that of one byte, so the cast below loses nothing.
        if (args != 1 || !ParseLong(arg(1), 0, 255, &v)) return Error("status needs a code 0 to 255");
        unit.SetStatus(static_cast<uint8_t>(v));
        return Ok("status " + std::to_string(v));
    }
    if (cmd == "fault") {
        if (args < 1 || args > 3) return Error("fault NAME [COUNT] [MS]");
        const FaultName* found = nullptr;
        // The names in the table differ, so at most one row matches and the search needs no early
        // end.
        for (const FaultName& f : FAULTS)
            if (arg(1) == f.name) found = &f;
        if (!found) return Error("unknown fault '" + arg(1) + "'");
        // Arguments are positional: a delay can be given only after a count, as in "fault delay 3
        // 250".
        long long count = 1, ms = 0;
        if (args >= 2 && !ParseLong(arg(2), 1, 1000000, &count)) return Error("count 1 to 1000000");
        if (args >= 3 && !ParseLong(arg(3), 0, 600000, &ms)) return Error("delay 0 to 600000 ms");
        // A delay of 0 counts as not given: "fault delay" and "fault delay 2 0" both hold replies
        // back for 1000 ms.
        if (found->fault == SimFault::Delay && ms == 0) ms = 1000;
        unit.InjectFault(found->fault, static_cast<int>(count), static_cast<int>(ms));
        return Ok(std::string("fault ") + found->name);
    }
    if (cmd == "every") {
        long long every = 0, ms = 0;
        if (args < 2 || args > 3 || !ParseLong(arg(1), 0, 1000000, &every)) return Error("every N NAME [MS]");
        const FaultName* found = nullptr;
        for (const FaultName& f : FAULTS)
            if (arg(2) == f.name) found = &f;
        // "silent" would spoil more than one reply, so it is refused. "none" is accepted only with
        // N 0, as in "every 0 none", because a name is required even to stop the faults.
        if (!found || found->fault == SimFault::Silent || (found->fault == SimFault::None && every != 0))
            return Error("every needs a fault that spoils one reply, not '" + arg(2) + "'");
        if (args == 3 && !ParseLong(arg(3), 0, 600000, &ms)) return Error("delay 0 to 600000 ms");
        if (found->fault == SimFault::Delay && ms == 0) ms = 1000;
        unit.SetPeriodicFault(found->fault, static_cast<int>(every), static_cast<int>(ms));
        return Ok("every " + std::to_string(every) + " " + found->name);
    }
    if (cmd == "random") {
        double share;
        long long seed = 1;
        if (args < 1 || args > 2 || !ParseWholeNumber(arg(1), &share) || share < 0.0 || share > 1.0)
            return Error("random SHARE [SEED], SHARE from 0 to 1");
        if (args == 2 && !ParseLong(arg(2), 0, 0xFFFFFFFFLL, &seed)) return Error("seed 0 to 4294967295");
        // Whether hang-ups may be drawn is the caller's decision, so the person typing cannot turn
        // them on here.
        unit.SetRandomFaults(share, static_cast<uint32_t>(seed), allowHangUps);
        return Ok("random " + arg(1));
    }
    return Error("unknown command '" + cmd + "' (try help)");
}
