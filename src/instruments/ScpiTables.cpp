/*
 * Builds the command tables of the known controllers and meters and finds one by its model name.
 * Each variant starts as a copy of the generic table and overwrites what differs, so a change to
 * the generic one also reaches the fields its variant leaves alone. The lists are built at the
 * first call and live until the program ends, which keeps the pointers from the find functions
 * valid.
 */
#include "instruments/ScpiTables.h"

namespace {

ControllerTable GenericController() {
    ControllerTable t;
    t.model = "scpi";
    t.description = "generic SCPI pressure controller";
    t.setUnit = ":UNIT:PRES {}";
    t.queryUnit = ":UNIT:PRES?";
    t.setPoint = ":SOUR:PRES {}";
    t.outputOn = ":OUTP:STAT ON";
    t.outputOff = ":OUTP:STAT OFF";
    t.vent = ":SOUR:PRES:VENT 1";
    t.measure = ":SENS:PRES?";
    t.inLimits = ":SOUR:PRES:INL?";
    return t;
}

// The same conventions with the short forms and CR LF line ends that older
// serial controllers expect.
ControllerTable ShortFormController() {
    ControllerTable t = GenericController();
    t.model = "scpi-crlf";
    t.description = "SCPI pressure controller, short forms, CR LF";
    // The other line rules, such as the reply timeout and the error query, stay at their defaults.
    t.line.lineEnd = "\r\n";
    t.setUnit = "UNIT {}";
    t.queryUnit = "UNIT?";
    t.setPoint = "SOUR {}";
    t.outputOn = "OUTP ON";
    t.outputOff = "OUTP OFF";
    t.vent = "SOUR:VENT 1";
    t.measure = "MEAS?";
    t.inLimits = "SOUR:INL?";
    return t;
}

MeterTable GenericMeter() {
    MeterTable t;
    t.model = "scpi";
    t.description = "generic SCPI meter";
    t.configure = "CONF:CURR:DC";
    t.read = "READ?";
    return t;
}

// A meter that measures in one go without a configuration it keeps.
MeterTable MeasuringMeter() {
    MeterTable t = GenericMeter();
    t.model = "scpi-meas";
    t.description = "SCPI meter, MEAS:CURR:DC?";
    t.configure = "";
    t.read = "MEAS:CURR:DC?";
    return t;
}

}  // namespace

const std::vector<ControllerTable>& ControllerTables() {
    static const std::vector<ControllerTable> tables = {GenericController(), ShortFormController()};
    return tables;
}

const std::vector<MeterTable>& MeterTables() {
    static const std::vector<MeterTable> tables = {GenericMeter(), MeasuringMeter()};
    return tables;
}

const ControllerTable* FindControllerTable(const std::string& model) {
    // The match is exact, case included, and the first hit wins, so model names within one list
    // must differ.
    for (const ControllerTable& t : ControllerTables())
        if (t.model == model) return &t;
    return nullptr;
}

const MeterTable* FindMeterTable(const std::string& model) {
    for (const MeterTable& t : MeterTables())
        if (t.model == model) return &t;
    return nullptr;
}

std::string FillCommand(const std::string& command, const std::string& value) {
    const size_t at = command.find("{}");
    // A text without "{}" comes back unchanged and the value is dropped. Otherwise the first "{}"
    // is replaced: ":SOUR:PRES {}" has it at index 11, so "12.5" gives ":SOUR:PRES 12.5".
    if (at == std::string::npos) return command;
    return command.substr(0, at) + value + command.substr(at + 2);
}
