#pragma once
// vornel-sim's command line: what it accepts, its help text, and how the options
// set up the simulated unit.

#include <string>
#include <vector>

#include "model/unit/UnitStatus.h"

class SimUnit;

struct SimOptions {
    std::string linkPath;
    std::string memoryPath;
    std::string tapPath;  // every byte received from the tool is appended here
    bool factory = false;
    int status = STATUS_ONLINE;
    int deviceType = DEVICE_TYPE_VORNEL;
    int firmware[3] = {1, 0, 7};
    double angle = 0.0;
    bool sweep = false;
    double sweepRate = 0.0;
    bool form18 = false;
    bool answerInit = false;
    bool rehang = false;
    bool exitOnEof = false;
    int misstoredByte = -1;  // memory byte every page write stores wrong; -1: none
    std::string pointer;     // a pointer schedule, PointerSchedule's form; empty: none
    int noise = 0;           // tenths of a degree the measured position jitters by
    int noiseSeed = 1;
    std::string gauge;   // the gauge's stops, GaugeModel's form; empty: none
    bool apply = false;  // a reference is applied from the start
    double appliedReference = 0.0;
    double dacGain = 1.0;  // the loop's DAC error as a meter sees it
    double dacOffsetMa = 0.0;
};

enum class SimOptionsOutcome {
    Run,      // options taken
    Help,     // --help: show SimUsage() and end
    Version,  // --version: show the program's version and end
    Error     // `error` says what is wrong
};

// The arguments after the program name. On Error, `error` holds the message
// without the program's name.
SimOptionsOutcome ParseSimOptions(const std::vector<std::string>& args, SimOptions* options, std::string* error);

// The help text of the options (the console's commands follow it in --help).
const char* SimUsage();

// Status, identification, pointer and line form as the options ask; the memory
// (factory parameters, memory file) is set up before this.
void ConfigureSimUnit(const SimOptions& options, SimUnit& unit);
