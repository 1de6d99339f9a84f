/*
 * Turns a calibration record into the text of an INI file and back. Saving fills a store in memory
 * section by section and writes its text as a whole. Loading reads key by key, marks what is
 * missing or unreadable as not set, and then hands the record to CheckCalParams, which puts
 * factory values in place of each group that fails. A damaged file therefore still loads, and the
 * repair bits tell the caller which groups were replaced.
 */
#include "files/CalFile.h"

#include <cctype>
#include <cstdio>
#include <iterator>

#include "files/FileAccess.h"
#include "files/FileNames.h"
#include "files/IniFile.h"
#include "files/ScanNumber.h"

namespace {

const char* const SEC_HEADER = "HEADER";
const char* const SEC_CAL_TABLE = "CAL_TABLE";
const char* const SEC_SWITCH = "SWITCH";
const char* const SEC_FILTER = "FILTER";
const char* const SEC_MISC = "MISC";
// CalFileSectionsText lists the names in this order, and LoadCalFile recognises a calibration file
// by them. FillStore has a list of its own, so a new section goes into both.
const char* const CAL_SECTIONS[] = {SEC_HEADER, SEC_CAL_TABLE, SEC_SWITCH, SEC_FILTER, SEC_MISC};

// Section names compare ignoring ASCII case, as the profile store finds them.
bool SameName(const std::string& a, const char* b) {
    const std::string other = b;
    if (a.size() != other.size()) return false;
    // The cast matters: a byte above 127 may be a negative char, which tolower does not take.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

const char* const FILE_INFO = "Vornel calibration file";
// The file format's own version: it changes with the format, not with the program.
const char* const FILE_VERSION = "0.2.0";

// Two digits at least, so point 3 is POINT_03. Saving and loading both build the key here; another
// form would leave the tables of existing files unfound.
std::string PointKey(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "POINT_%.2i", i);
    return key;
}

// A text loses its CR and LF bytes: a value can never start a line of its own,
// and what stands after a line end is kept. (A NUL has ended the text already.)
std::string WithoutLineEnds(const std::string& text) {
    // A serial number of "AB", a line end and "TYPE=X" is kept as "ABTYPE=X", all on one line.
    std::string kept;
    for (char c : text)
        if (c != '\r' && c != '\n') kept += c;
    return kept;
}

void FillStore(IniFile& ini, const CalParams& p) {
    // All sections are added before any value is set. The values below do not keep to this order:
    // those of FILTER come before those of SWITCH.
    for (const char* section : {SEC_HEADER, SEC_CAL_TABLE, SEC_SWITCH, SEC_FILTER, SEC_MISC}) ini.AddSection(section);

    ini.SetValue(SEC_HEADER, "INFO", FILE_INFO);
    ini.SetValue(SEC_HEADER, "VERSION", FILE_VERSION);

    // Every row is written, also those past no_of_points, so rows not in use survive a save.
    for (int i = 0; i < MAX_POINTS; ++i) {
        char value[48];
        // Reading, position, current: LoadCalFile counts on this order. The precision pads with
        // zeros and leaves out the sign, so -50, 900 and 1024 give "-000050 00900 1024".
        std::snprintf(value, sizeof value, "%.6i %.5i %.4i", static_cast<int>(p.point_reading[i]),
                      static_cast<int>(p.point_pos[i]), static_cast<int>(p.point_current[i]));
        ini.SetValue(SEC_CAL_TABLE, PointKey(i), value);
    }
    ini.SetIntValue(SEC_CAL_TABLE, "NO_OF_POINTS", p.no_of_points);
    ini.SetIntValue(SEC_CAL_TABLE, "OUTPUT_ERROR_VALUE", p.output_error_value);

    ini.SetIntValue(SEC_FILTER, "TIME_1", p.time_1);
    ini.SetIntValue(SEC_FILTER, "TIME_2", p.time_2);
    ini.SetIntValue(SEC_FILTER, "SW_POS", p.sw_pos);
    ini.SetIntValue(SEC_FILTER, "SW_HYS", p.sw_hys);

    ini.SetIntValue(SEC_SWITCH, "SWITCH_0_TYPE", p.switch_0_type);
    ini.SetIntValue(SEC_SWITCH, "SWITCH_0_POS", p.switch_0_pos);
    ini.SetIntValue(SEC_SWITCH, "SWITCH_0_HYS", p.switch_0_hys);
    ini.SetIntValue(SEC_SWITCH, "SWITCH_1_TYPE", p.switch_1_type);
    ini.SetIntValue(SEC_SWITCH, "SWITCH_1_POS", p.switch_1_pos);
    ini.SetIntValue(SEC_SWITCH, "SWITCH_1_HYS", p.switch_1_hys);

    ini.SetValue(SEC_MISC, "SERIAL_NO", WithoutLineEnds(TextOf(p.serial_no)));
    ini.SetValue(SEC_MISC, "TYPE", WithoutLineEnds(TextOf(p.type)));
    ini.SetValue(SEC_MISC, "UNITS", WithoutLineEnds(TextOf(p.units)));
}

// Three decimal numbers, each after optional white space; anything after them is ignored.
bool ScanPoint(const std::string& text, int32_t (&numbers)[3]) {
    // Carried from one scan to the next. "12 34" fails at the third number with the first two
    // already stored, so the caller may use the numbers only after true.
    std::size_t pos = 0;
    // Decimal is asked for by name because of the padding: a leading zero, as in 00900, would mean
    // octal under C's own rule.
    for (int32_t& n : numbers)
        if (!ScanNumber(text, pos, NumberBase::Decimal, n)) return false;
    return true;
}

// Keeps the low byte, so 258 in the file is read as 2; a key without a usable number gives the
// not-set mark.
uint8_t Read8(const IniFile& ini, const char* section, const char* key) {
    int32_t v;
    return ini.GetIntValue(section, key, v) ? static_cast<uint8_t>(v & 0xFF) : NOT_SET_8;
}

// As Read8, with 16 bits: -1 becomes 65535, which is out of range for every field read this way
// and so gets repaired.
uint16_t Read16(const IniFile& ini, const char* section, const char* key) {
    int32_t v;
    return ini.GetIntValue(section, key, v) ? static_cast<uint16_t>(v & 0xFFFF) : NOT_SET_16;
}

// The limits themselves pass: position 3599, currents 512 and 2560, readings -10000 and 10000.
bool PointOutOfRange(const CalParams& p, int i) {
    return p.point_pos[i] > 3599 || p.point_current[i] < 512 || p.point_current[i] > 2560 ||
           p.point_reading[i] < -10000 || p.point_reading[i] > 10000;
}

CalParams FactoryRecord() {
    // Zeroed first, so that a field SetFactoryDefaults might leave alone has a definite value.
    CalParams factory{};
    SetFactoryDefaults(factory);
    return factory;
}

void SetDefaultTable(CalParams& p, const CalParams& factory) {
    // Rows and count are replaced together, as points from two tables would not make one curve.
    for (int i = 0; i < MAX_POINTS; ++i) {
        p.point_pos[i] = factory.point_pos[i];
        p.point_current[i] = factory.point_current[i];
        p.point_reading[i] = factory.point_reading[i];
    }
    p.no_of_points = factory.no_of_points;
}

bool ValidSwitchType(uint8_t type) { return type == 0 || type == 1 || type == 2 || type == 255; }

// One relay's fields in the record.
struct RelayFields {
    // Pointers to members let RepairRelay serve both relays with one body, on the checked record
    // and the factory's alike.
    uint8_t CalParams::*type;
    uint16_t CalParams::*pos;
    uint16_t CalParams::*hys;
};
// The relays count from 1 and the record's fields from 0: RELAY_1 is switch_0.
constexpr RelayFields RELAY_1{&CalParams::switch_0_type, &CalParams::switch_0_pos, &CalParams::switch_0_hys};
constexpr RelayFields RELAY_2{&CalParams::switch_1_type, &CalParams::switch_1_pos, &CalParams::switch_1_hys};

// An unknown relay type takes the factory's whole relay; a setpoint or hysteresis
// off the circle, the factory's two. True when anything was repaired.
bool RepairRelay(CalParams& p, const CalParams& factory, const RelayFields& relay) {
    bool repaired = false;
    if (!ValidSwitchType(p.*relay.type)) {
        p.*relay.type = factory.*relay.type;
        p.*relay.pos = factory.*relay.pos;
        p.*relay.hys = factory.*relay.hys;
        repaired = true;
    }
    // After a replaced type this looks at the factory's values. Otherwise one bad value takes the
    // other with it: setpoint 3600 with hysteresis 50 loses the 50 too.
    if (p.*relay.pos > 3599 || p.*relay.hys > 3599) {
        p.*relay.pos = factory.*relay.pos;
        p.*relay.hys = factory.*relay.hys;
        repaired = true;
    }
    return repaired;
}

}  // namespace

// A group that fails its check is put back to the factory record's values.
int CheckCalParams(CalParams& p) {
    const CalParams factory = FactoryRecord();
    int bits = 0;
    // Must come before the loop below, which runs up to this count: one above MAX_POINTS would
    // lead past the arrays.
    if (p.no_of_points < 2 || p.no_of_points > MAX_POINTS) {
        SetDefaultTable(p, factory);
        bits |= CHECK_TABLE_POINTS;
    }
    // Only the points in use are judged; later rows may keep not-set marks. One bad point replaces
    // the whole table, its count included, and ends the loop.
    for (int i = 0; i < p.no_of_points; ++i) {
        if (PointOutOfRange(p, i)) {
            SetDefaultTable(p, factory);
            bits |= CHECK_TABLE_VALUES;
            break;
        }
    }
    if (p.output_error_value < 256 || p.output_error_value > 512) {
        p.output_error_value = factory.output_error_value;
        bits |= CHECK_ERROR_CURRENT;
    }
    if (p.time_1 == 0 || p.time_1 > 2000) {
        p.time_1 = factory.time_1;
        bits |= CHECK_DAMPING;
    }
    if (p.time_2 == 0 || p.time_2 > 2000) {
        p.time_2 = factory.time_2;
        bits |= CHECK_DAMPING;
    }
    // Position and hysteresis go back as a pair, while the two times above are judged one by one;
    // all of them report the same bit.
    if (p.sw_pos > 3599 || p.sw_hys > 3599) {
        p.sw_pos = factory.sw_pos;
        p.sw_hys = factory.sw_hys;
        bits |= CHECK_DAMPING;
    }
    for (const RelayFields& relay : {RELAY_1, RELAY_2})
        if (RepairRelay(p, factory, relay)) bits |= CHECK_RELAYS;
    return bits;
}

std::string DefaultCalFileName(const CalParams& params) { return DefaultFileName(params); }

std::string CalFileText(const CalParams& params) {
    IniFile ini;
    FillStore(ini, params);
    return ini.FileText();  // no path is set: the store has nowhere to write on its way out
}

CalFileResult SaveCalFile(const std::string& path, const CalParams& params, std::string* error,
                          const StreamWait& wait) {
    // The store's own text, written as a document: a device or FIFO named by the
    // user takes it as a stream.
    return WriteOutputFile(path, CalFileText(params), OutputUse::FileOrStream, error, wait)
               ? CalFileResult::Ok
               : CalFileResult::CannotWrite;
}

CalFileResult LoadCalFile(const std::string& path, CalParams& out, int* repairBits, std::string* error,
                          bool* calibrationFile) {
    IniFile ini;
    ini.SetPath(path);
    // On this way out the record, the repair bits and the calibration file flag are untouched, so
    // the caller has to look at the result first.
    if (!ini.Load()) {
        if (error) *error = ini.LastError();
        return CalFileResult::CannotOpen;
    }
    // One known section name is enough. Loading goes on without any, and still ends in Ok, so only
    // this flag tells the caller that the file was something else.
    if (calibrationFile) {
        *calibrationFile = false;
        for (const IniSection& section : ini.Sections())
            for (const char* name : CAL_SECTIONS)
                if (SameName(section.m_name, name)) *calibrationFile = true;
    }

    for (int i = 0; i < MAX_POINTS; ++i) {
        int32_t numbers[3];
        // A row counts whole or not at all: with only two numbers, all three fields are marked not
        // set.
        if (ScanPoint(ini.GetValue(SEC_CAL_TABLE, PointKey(i)), numbers)) {
            // The low 16 bits are taken first and then read as signed: -50 becomes 65486 and is
            // -50 again.
            out.point_reading[i] = static_cast<int16_t>(static_cast<uint16_t>(numbers[0] & 0xFFFF));
            out.point_pos[i] = static_cast<uint16_t>(numbers[1] & 0xFFFF);
            out.point_current[i] = static_cast<uint16_t>(numbers[2] & 0xFFFF);
        } else {
            out.point_reading[i] = NOT_SET_READING;
            out.point_pos[i] = NOT_SET_16;
            out.point_current[i] = NOT_SET_16;
        }
    }
    out.no_of_points = Read8(ini, SEC_CAL_TABLE, "NO_OF_POINTS");
    out.output_error_value = Read16(ini, SEC_CAL_TABLE, "OUTPUT_ERROR_VALUE");
    out.time_1 = Read16(ini, SEC_FILTER, "TIME_1");
    out.time_2 = Read16(ini, SEC_FILTER, "TIME_2");
    out.sw_pos = Read16(ini, SEC_FILTER, "SW_POS");
    out.sw_hys = Read16(ini, SEC_FILTER, "SW_HYS");
    out.switch_0_type = Read8(ini, SEC_SWITCH, "SWITCH_0_TYPE");
    out.switch_0_pos = Read16(ini, SEC_SWITCH, "SWITCH_0_POS");
    out.switch_0_hys = Read16(ini, SEC_SWITCH, "SWITCH_0_HYS");
    out.switch_1_type = Read8(ini, SEC_SWITCH, "SWITCH_1_TYPE");
    out.switch_1_pos = Read16(ini, SEC_SWITCH, "SWITCH_1_POS");
    out.switch_1_hys = Read16(ini, SEC_SWITCH, "SWITCH_1_HYS");
    // Longer texts are cut to their fields.
    SetText(out.serial_no, ini.GetValue(SEC_MISC, "SERIAL_NO"));
    SetText(out.type, ini.GetValue(SEC_MISC, "TYPE"));
    SetText(out.units, ini.GetValue(SEC_MISC, "UNITS"));
    // FillStore writes no calibration date, so a date left in the caller's record must not pass
    // for the file's.
    out.cal_day = NOT_SET_8;
    out.cal_month = NOT_SET_8;
    out.cal_year = NOT_SET_16;

    // Has to follow all the reads, since it judges fields together, such as the points up to the
    // count.
    const int bits = CheckCalParams(out);
    if (repairBits) *repairBits = bits;
    return CalFileResult::Ok;
}

std::string CalFileSectionsText() {
    std::string text;
    // The separator goes before each name, none before the first: "HEADER, CAL_TABLE, SWITCH,
    // FILTER and MISC".
    for (std::size_t i = 0; i < std::size(CAL_SECTIONS); ++i)
        text += (i == 0 ? "" : i + 1 == std::size(CAL_SECTIONS) ? " and " : ", ") + std::string(CAL_SECTIONS[i]);
    return text;
}
