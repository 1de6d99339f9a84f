#pragma once
// vornel-bench-sim's console: one command a line on standard input, to play
// the faults a bench has. Answers one line, "ok ..." or "error: ...".
//   controller|meter mute on|off     answer nothing
//   controller|meter garbage [N]     the next N replies are noise
//   controller|meter half [N]        the next N replies stop halfway, without line end
//   controller|meter late MS         every reply MS later (0: on time)
//   controller|meter error CODE      the next command puts CODE into the error queue
//   controller|meter idn TEXT        answer *IDN? with TEXT (another device)
//   controller|meter gone            close its ports (the cable pulled)
//   controller leak BAR_PER_S        the pressure falls at this rate (0: tight)
//   controller stick on|off          the pressure stops moving
//   current MA                       the meter's current (without the unit)
//   status                           set point, pressure, in-limits, control, current
//   quit

#include <string>

#include "instsim/BenchController.h"
#include "instsim/BenchMeter.h"

enum class BenchAction { None, Quit, ControllerGone, MeterGone };

struct BenchReply {
    std::string line;
    BenchAction action = BenchAction::None;
};

BenchReply RunBenchCommand(const std::string& line, BenchController& controller, BenchMeter& meter);

// The console's help text.
const char* BenchConsoleHelp();
