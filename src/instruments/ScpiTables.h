#pragma once
// Each model family is a table of command texts and reply conventions, so that
// another model is another table, not more code. The tables are in code rather
// than in data files: they ship inside both programs on every system, cannot go
// missing or be edited unnoticed on a plant PC, and every one of them is run
// against the simulated bench by the tests.
//
// A command text with "{}" takes the value there (":SOUR:PRES {}").

#include <string>
#include <vector>

struct ScpiLineRules {
    std::string lineEnd = "\n";  // appended to every command
    int replyTimeoutMs = 2000;   // the longest wait for one reply line
    size_t longestReply = 256;   // a longer line is not an answer of this model
    std::string errorQuery = "SYST:ERR?";
    std::string clearStatus = "*CLS";
    std::string identify = "*IDN?";
};

struct ControllerTable {
    std::string model;          // the name after '@' on the command line: "scpi"
    std::string description;    // "generic SCPI pressure controller"
    std::string identityMatch;  // text the *IDN? model field must hold; empty: any
    ScpiLineRules line;
    std::string setUnit;    // ":UNIT:PRES {}"
    std::string queryUnit;  // ":UNIT:PRES?"
    std::string setPoint;   // ":SOUR:PRES {}"
    std::string outputOn;   // ":OUTP:STAT ON"
    std::string outputOff;  // ":OUTP:STAT OFF"
    std::string vent;       // ":SOUR:PRES:VENT 1"
    std::string measure;    // ":SENS:PRES?"
    std::string inLimits;   // ":SOUR:PRES:INL?" (1 once within limits for its dwell); empty: none
    int decimals = 4;       // digits after the point of a set point
};

struct MeterTable {
    std::string model;
    std::string description;
    std::string identityMatch;
    ScpiLineRules line;
    std::string configure;  // "CONF:CURR:DC"
    std::string read;       // "READ?": one reading, in amperes
};

// The tables the tools know; the first of each is the default.
const std::vector<ControllerTable>& ControllerTables();
const std::vector<MeterTable>& MeterTables();
// The table of `model` (as after '@'); nullptr when none is called so.
const ControllerTable* FindControllerTable(const std::string& model);
const MeterTable* FindMeterTable(const std::string& model);

// `command` with its "{}" replaced by `value`.
std::string FillCommand(const std::string& command, const std::string& value);
