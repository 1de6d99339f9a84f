#include "cli/CliArgs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/CliOutput.h"
#include "cli/HistoryLines.h"
#include "cli/SystemWords.h"
#include "model/NumericText.h"

namespace {

constexpr double MAX_TIMEOUT_SECONDS = 86400.0;
constexpr long MAX_RESTARTS_LIMIT = 1000;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool CommandOf(const std::string& word, CliCommand* command) {
    struct Entry {
        const char* word;
        CliCommand command;
    };
    static const Entry entries[] = {
        {"status", CliCommand::Status},
        {"read", CliCommand::Read},
        {"write", CliCommand::Write},
        {"verify", CliCommand::Verify},
        {"report", CliCommand::Report},
        {"zero", CliCommand::Zero},
        {"factory-reset", CliCommand::FactoryReset},
        {"ports", CliCommand::Ports},
        {"log", CliCommand::Log},
        {"record", CliCommand::Record},
        {"check", CliCommand::Check},
        {"history", CliCommand::History},
        {"due", CliCommand::Due},
        {"units", CliCommand::Units},
    };
    for (const Entry& e : entries) {
        if (word == e.word) {
            *command = e.command;
            return true;
        }
    }
    return false;
}

int FileArgumentCount(CliCommand command) {
    switch (command) {
        case CliCommand::Read:
        case CliCommand::Write:
        case CliCommand::Verify:
            return 1;
        case CliCommand::Report:
            return 2;
        default:
            return 0;
    }
}

const char* CommandWord(CliCommand command) {
    switch (command) {
        case CliCommand::Status:
            return "status";
        case CliCommand::Read:
            return "read";
        case CliCommand::Write:
            return "write";
        case CliCommand::Verify:
            return "verify";
        case CliCommand::Report:
            return "report";
        case CliCommand::Zero:
            return "zero";
        case CliCommand::FactoryReset:
            return "factory-reset";
        case CliCommand::Ports:
            return "ports";
        case CliCommand::Log:
            return "log";
        case CliCommand::Record:
            return "record";
        case CliCommand::Check:
            return "check";
        case CliCommand::History:
            return "history";
        case CliCommand::Due:
            return "due";
        case CliCommand::Units:
            return "units";
        case CliCommand::None:
            break;
    }
    return "";
}

bool ParsePointList(const std::string& text, std::vector<double>* points) {
    points->clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        double value = 0.0;
        if (!ParseWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                              &value))
            return false;
        points->push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// args[i] follows an option that takes a file or a name as its value.
bool ValueOfOption(const std::vector<std::string>& args, size_t i) {
    const std::string before = i > 0 ? args[i - 1] : std::string();
    return before == "--as-found" || before == "--output" || before == "-o" || before == "--file" ||
           before == "--serial" || before == "--port" || before == "--points-file" || before == "--check" ||
           before == "--drift" || before == "--within" || before == "--format" || before == "--interval" ||
           before == "--tag" || before == "--type";
}

// `check` is the command: its --as-found is a flag, record's takes a file.
bool CheckCommandGiven(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "check" && !ValueOfOption(args, i)) return true;
    }
    return false;
}

// With --help: the command it is asked for, "help COMMAND" included; None for the overview.
CliCommand HelpTopic(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        CliCommand command = CliCommand::None;
        if (!ValueOfOption(args, i) && CommandOf(args[i], &command)) return command;
    }
    return CliCommand::None;
}

}  // namespace

CheckPlan OverlayPlan(CheckPlan base, const CheckPlan& options, unsigned given) {
    if (given & PLAN_POINTS) base.points = options.points;
    if (given & PLAN_SCALE) base.scale = options.scale;
    if (given & PLAN_FALLING) base.falling = options.falling;
    if (given & PLAN_READING_TOLERANCE) base.readingTolerance = options.readingTolerance;
    if (given & PLAN_CURRENT_TOLERANCE) base.currentTolerance = options.currentTolerance;
    if (given & PLAN_METER) base.meter = options.meter;
    if (given & PLAN_BAND) base.settleBand = options.settleBand;
    if (given & PLAN_SETTLE) base.settleMs = options.settleMs;
    if (given & PLAN_WINDOW) base.window = options.window;
    if (given & PLAN_POINT_TIMEOUT) base.pointTimeoutMs = options.pointTimeoutMs;
    return base;
}

bool ParseSettleTime(const std::string& text, int* ms) {
    std::string number = text;
    double scale = 1000.0;
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        scale = 1.0;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    double value = 0.0;
    if (!ParseWholeNumber(number, &value)) return false;
    const double whole = std::round(value * scale);
    if (!(whole >= 1.0 && whole <= 3600000.0)) return false;
    *ms = static_cast<int>(whole);
    return true;
}

bool ParsePortArgument(const std::string& text, std::optional<ComNumber>* number, std::string* path,
                       std::string* name) {
    number->reset();
    path->clear();
    name->clear();
    if (text.empty()) return false;
    if (text.find_first_of("/\\") != std::string::npos) {
        *path = text;
        return true;
    }
    const std::string lower = Lower(text);
    if (lower.compare(0, 3, "tty") == 0) return false;
    if (lower.size() < 4 || lower.size() > 7 || lower.compare(0, 3, "com") != 0) {
        // udev's by-id names: "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0".
        if (lower.compare(0, 3, "com") == 0 || text.find_first_of(" \t\r\n") != std::string::npos) return false;
        *name = text;
        return true;
    }
    int n = 0;
    for (size_t i = 3; i < lower.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
        n = n * 10 + (lower[i] - '0');
    }
    if (lower[3] == '0' || n < 1) return false;
    if (n <= ComNumber::COUNT) {
        *number = ComNumber(n);
        return true;
    }
    // Above the table: only where the system numbers its ports itself (Windows).
    *path = HighComDevice(n);
    return !path->empty();
}

bool ParseAngleTenths(const std::string& text, uint16_t* tenths) {
    size_t i = 0;
    long whole = 0;
    int digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > 3600) return false;
        ++i;
        ++digits;
    }
    int tenth = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int decimals = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (decimals == 0) tenth = text[i] - '0';
            ++decimals;
            ++i;
        }
        digits += decimals;
    }
    if (i != text.size() || digits == 0) return false;
    const long value = whole * 10 + tenth;
    if (value > 3599) return false;
    *tenths = static_cast<uint16_t>(value);
    return true;
}

ParseOutcome ParseCliArgs(const std::vector<std::string>& args, CliOptions* o, std::string* error) {
    *o = CliOptions{};
    std::vector<std::string> positional;
    bool fileGiven = false;
    bool recordOptionGiven = false;
    bool checkOptionGiven = false;
    bool currentToleranceGiven = false;
    bool pointsGiven = false;
    const bool checkCommand = CheckCommandGiven(args);

    auto fail = [&](const std::string& text) {
        *error = text;
        return ParseOutcome::Error;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o->helpCommand = HelpTopic(args);
            return ParseOutcome::Help;
        }
        if (arg == "--version") return ParseOutcome::Version;
        if (arg == "-o") arg = "--output";
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            positional.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (arg == "--watch" || arg == "--yes" || arg == "--trace" || arg == "--no-verify") {
            if (hasValue) return fail(arg + " takes no value");
            (arg == "--watch" ? o->watch : arg == "--yes" ? o->yes : arg == "--trace" ? o->trace : o->noVerify) = true;
        } else if (arg == "--keep-identity" || arg == "--new-identity") {
            if (hasValue) return fail(arg + " takes no value");
            const IdentityChoice choice = arg == "--keep-identity" ? IdentityChoice::KeepUnit : IdentityChoice::TakeNew;
            if (o->identity != IdentityChoice::NotGiven && o->identity != choice)
                return fail("give --keep-identity or --new-identity, not both");
            o->identity = choice;
        } else if (arg == "--port") {
            if (!takeValue()) return fail("--port needs " + PortArgumentWords());
            if (value.empty() || !ParsePortArgument(value, &o->comPort, &o->portPath, &o->portName))
                return fail("--port needs " + PortArgumentWords() + ", not '" + value + "'");
            o->portGiven = true;
        } else if (arg == "--timeout") {
            if (!takeValue()) return fail("--timeout needs a number of seconds");
            double s = 0.0;
            if (!ParseWholeNumber(value, &s) || s <= 0.0 || s > MAX_TIMEOUT_SECONDS)
                return fail("--timeout needs seconds above 0 (at most 86400), not '" + value + "'" +
                            DecimalMarkHint(value));
            o->timeoutSeconds = s;
        } else if (arg == "--max-restarts") {
            if (!takeValue()) return fail("--max-restarts needs a number of restarts");
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || std::isdigit(static_cast<unsigned char>(value[0])) == 0 || errno != 0 ||
                *end != '\0' || n < 0 || n > MAX_RESTARTS_LIMIT)
                return fail("--max-restarts needs a whole number from 0 to 1000, not '" + value + "'");
            o->maxRestarts = static_cast<int>(n);
        } else if (arg == "--to") {
            if (!takeValue()) return fail("--to needs 0fs or an angle in degrees");
            if (Lower(value) == "0fs") {
                o->zeroKind = ZeroTargetKind::ZeroFs;
            } else if (ParseAngleTenths(value, &o->zeroAngle)) {
                o->zeroKind = ZeroTargetKind::Angle;
            } else {
                return fail("--to needs 0fs or an angle from 0 to 359.9 degrees, not '" + value + "'" +
                            DecimalMarkHint(value));
            }
            o->zeroGiven = true;
        } else if (arg == "--html") {
            if (hasValue) return fail("--html takes no value");
            o->html = true;
            recordOptionGiven = true;
        } else if (checkCommand && (arg == "--as-found" || arg == "--as-left")) {
            if (hasValue) return fail(arg + " takes no value");
            o->checkStage = arg == "--as-found" ? CheckStageChoice::AsFound : CheckStageChoice::AsLeft;
        } else if (arg == "--falling" || arg == "--meter" || arg == "--units") {
            if (hasValue) return fail(arg + " takes no value");
            if (arg == "--falling") o->checkPlan.falling = true;
            if (arg == "--meter") o->checkPlan.meter = true;
            if (arg == "--units") o->checkPlan.scale = PointScale::GaugeUnits;
            o->checkPlanGiven |= arg == "--falling" ? PLAN_FALLING : arg == "--meter" ? PLAN_METER : PLAN_SCALE;
            checkOptionGiven = true;
        } else if (arg == "--points") {
            if (!takeValue() || !ParsePointList(value, &o->checkPlan.points))
                return fail("--points needs test points separated by commas (0,25,50,75,100), not '" + value + "'");
            pointsGiven = true;
            o->checkPlanGiven |= PLAN_POINTS;
            checkOptionGiven = true;
        } else if (arg == "--tolerance" || arg == "--current-tolerance" || arg == "--band" || arg == "--window") {
            double number = 0.0;
            if (!takeValue() || !ParseWholeNumber(value, &number) || number <= 0.0)
                return fail(arg + " needs a percentage above 0, not '" + value + "'" + DecimalMarkHint(value));
            if (arg == "--tolerance") {
                o->checkPlan.readingTolerance = number;
                o->checkPlanGiven |= PLAN_READING_TOLERANCE;
                if (!currentToleranceGiven) {
                    o->checkPlan.currentTolerance = number;
                    o->checkPlanGiven |= PLAN_CURRENT_TOLERANCE;
                }
            } else if (arg == "--current-tolerance") {
                o->checkPlan.currentTolerance = number;
                o->checkPlanGiven |= PLAN_CURRENT_TOLERANCE;
                currentToleranceGiven = true;
            } else if (arg == "--window") {
                if (number > 100.0)
                    return fail("--window needs a percentage above 0 and at most 100, not '" + value + "'");
                o->checkPlan.window = number;
                o->checkPlanGiven |= PLAN_WINDOW;
            } else {
                o->checkPlan.settleBand = number;
                o->checkPlanGiven |= PLAN_BAND;
            }
            checkOptionGiven = true;
        } else if (arg == "--settle" || arg == "--point-timeout") {
            const bool settle = arg == "--settle";
            if (!takeValue() || !ParseSettleTime(value, settle ? &o->checkPlan.settleMs : &o->checkPlan.pointTimeoutMs))
                return fail(arg + " needs a time above 0 and at most 3600 s (" + (settle ? "2s, 500ms" : "60s, 90") +
                            "), not '" + value + "'" + DecimalMarkHint(value));
            o->checkPlanGiven |= settle ? PLAN_SETTLE : PLAN_POINT_TIMEOUT;
            checkOptionGiven = true;
        } else if (arg == "--plan-from") {
            if (!takeValue() || value.empty()) return fail("--plan-from needs a check file");
            o->planFrom = value;
            checkOptionGiven = true;
        } else if (arg == "--points-file") {
            if (!takeValue() || value.empty()) return fail("--points-file needs a file name");
            o->pointsFile = value;
            checkOptionGiven = true;
        } else if (arg == "--as-found") {
            if (!takeValue() || value.empty()) return fail("--as-found needs the calibration file read saved");
            o->asFoundFile = value;
            recordOptionGiven = true;
        } else if (arg == "--check") {
            if (!takeValue() || value.empty()) return fail("--check needs a check file");
            o->checkFiles.push_back(value);
        } else if (arg == "--output") {
            if (!takeValue() || value.empty()) return fail("-o needs a file name or - (standard output)");
            o->outputFile = value;
            o->outputGiven = true;
        } else if (arg == "--file") {
            if (!takeValue() || value.empty()) return fail("--file needs a calibration file");
            o->zeroFile = value;
            fileGiven = true;
        } else if (arg == "--rebuild") {
            o->rebuild = true;
        } else if (arg == "--serial") {
            if (!takeValue() || value.empty()) return fail("--serial needs a serial number");
            o->serial = value;
            o->serialGiven = true;
        } else if (arg == "--drift") {
            if (!takeValue() || value.empty()) return fail("--drift needs a serial number");
            o->driftSerial = value;
            o->driftGiven = true;
        } else if (arg == "--within" || arg == "--interval") {
            const bool within = arg == "--within";
            double days = 0.0;
            if (!takeValue() || !ParseWholeNumber(value, &days) || days != std::floor(days) ||
                days < (within ? 0 : 1) || days > 36600)
                return fail(arg + " needs a whole number of days from " + (within ? "0" : "1") + " to 36600, not '" +
                            value + "'");
            (within ? o->withinDays : o->intervalDays) = static_cast<int>(days);
            if (within) o->withinGiven = true;
        } else if (arg == "--format") {
            ListFormat format = ListFormat::Text;
            if (!takeValue() || !ParseListFormat(value, &format))
                return fail("--format needs text, csv or json, not '" + value + "'");
            o->listFormat = value;
            o->formatGiven = true;
        } else if (arg == "--tag") {
            if (!takeValue()) return fail("--tag needs the loop or position the unit serves (\"\" removes it)");
            o->tag = value;
            o->tagGiven = true;
        } else if (arg == "--type") {
            if (!takeValue() || value.empty()) return fail("--type needs a unit type");
            o->unitType = value;
            o->typeGiven = true;
        } else {
            return fail("unknown option " + arg);
        }
    }

    if (positional.empty()) return fail("no command given");
    if (positional[0] == "help") {
        if (positional.size() > 2) return fail("help takes one command, not '" + positional[2] + "'");
        if (positional.size() == 2 && !CommandOf(positional[1], &o->helpCommand))
            return fail("unknown command '" + positional[1] + "'");
        return ParseOutcome::Help;
    }
    if (!CommandOf(positional[0], &o->command)) return fail("unknown command '" + positional[0] + "'");
    if (o->command == CliCommand::Units) {
        // units set SN | units set --type TYPE | units list
        if (positional.size() < 2 || (positional[1] != "set" && positional[1] != "list"))
            return fail("units needs set or list");
        o->unitsVerb = positional[1];
        const std::size_t wanted = o->unitsVerb == "set" && !o->typeGiven ? 3 : 2;
        if (positional.size() < wanted) return fail("units set needs a serial number (or --type TYPE)");
        if (positional.size() > wanted) return fail("unexpected argument '" + positional[wanted] + "'");
        if (wanted == 3) o->unitSerial = positional[2];
        if (wanted == 3 && o->unitSerial.empty()) return fail("empty serial number");
        positional.resize(1);
    }
    const std::string word = CommandWord(o->command);
    const size_t files = static_cast<size_t>(FileArgumentCount(o->command));
    if (positional.size() - 1 < files) return fail(word + " needs " + (files == 2 ? "two file names" : "a file name"));
    if (positional.size() - 1 > files) return fail("unexpected argument '" + positional[files + 1] + "'");
    if (files >= 1) o->calFile = positional[1];
    if (files >= 2) o->reportFile = positional[2];
    if ((files >= 1 && o->calFile.empty()) || (files >= 2 && o->reportFile.empty())) return fail("empty file name");

    if (o->watch && o->command != CliCommand::Status) return fail("--watch belongs to status");
    if (o->yes && o->command != CliCommand::FactoryReset) return fail("--yes belongs to factory-reset");
    if (o->noVerify && o->command != CliCommand::Write && o->command != CliCommand::FactoryReset)
        return fail("--no-verify belongs to write and factory-reset");
    if (o->identity != IdentityChoice::NotGiven && o->command != CliCommand::Write)
        return fail("--keep-identity and --new-identity belong to write");
    if ((o->zeroGiven || fileGiven) && o->command != CliCommand::Zero) return fail("--to and --file belong to zero");
    if (o->serialGiven && o->command != CliCommand::Log && o->command != CliCommand::History)
        return fail("--serial belongs to log and history");
    if (o->rebuild && o->command != CliCommand::History) return fail("--rebuild belongs to history");
    if (o->rebuild && o->serialGiven) return fail("give history --rebuild or --serial, not both");
    if (o->driftGiven && o->command != CliCommand::History) return fail("--drift belongs to history");
    if (o->driftGiven && (o->rebuild || o->serialGiven)) return fail("give history --drift alone");
    if (o->withinGiven && o->command != CliCommand::Due) return fail("--within belongs to due");
    if (o->formatGiven && o->command != CliCommand::Due && !(o->command == CliCommand::Units && o->unitsVerb == "list"))
        return fail("--format belongs to due and units list");
    if ((o->intervalDays > 0 || o->tagGiven || o->typeGiven) &&
        !(o->command == CliCommand::Units && o->unitsVerb == "set"))
        return fail("--interval, --tag and --type belong to units set");
    if (o->command == CliCommand::Units && o->unitsVerb == "set") {
        if (o->typeGiven && o->tagGiven) return fail("a tag is set per unit: give units set SN --tag TAG");
        if (o->typeGiven && o->intervalDays == 0) return fail("units set --type TYPE needs --interval DAYS");
        if (o->intervalDays == 0 && !o->tagGiven) return fail("units set needs --interval DAYS or --tag TAG");
    }
    if (recordOptionGiven && o->command != CliCommand::Record)
        return fail("--as-found, --html and -o belong to record");
    if (!o->checkFiles.empty() && o->command != CliCommand::Record) return fail("--check belongs to record");
    if (o->outputGiven && o->command != CliCommand::Record && o->command != CliCommand::Check)
        return fail("-o belongs to record and check");
    if (checkOptionGiven && o->command != CliCommand::Check)
        return fail(
            "--points, --points-file, --plan-from, --units, --falling, --tolerance, --current-tolerance, --meter, "
            "--settle and --band belong to check");
    if (pointsGiven && !o->pointsFile.empty()) return fail("give --points or --points-file, not both");
    if (o->command == CliCommand::Check && o->outputGiven && o->outputFile == "-")
        return fail("check -o needs a file name (standard output carries the point lines)");
    if (o->command == CliCommand::Record && o->asFoundFile.empty())
        return fail("record needs --as-found FOUND.cal (the file read saved when the unit came in)");
    // A script may pass the same --port to every command; report, ports and log need no unit.
    if (o->command == CliCommand::Report || o->command == CliCommand::Ports || o->command == CliCommand::Log ||
        o->command == CliCommand::History || o->command == CliCommand::Due || o->command == CliCommand::Units)
        return ParseOutcome::Run;
    if (o->command == CliCommand::Zero) {
        if (!o->zeroGiven) return fail("zero needs --to 225.0, --to 0fs or --to DEG");
        if (fileGiven && o->zeroKind != ZeroTargetKind::ZeroFs) return fail("--file is only used with --to 0fs");
    }
    if (o->command == CliCommand::FactoryReset && !o->yes)
        return fail("factory-reset replaces all of the unit's parameters with the factory values; add --yes to do it");
    if (!o->portGiven) return fail(word + " needs --port COMn or --port DEVICE (vornel-cli ports lists them)");
    return ParseOutcome::Run;
}

int TimeoutTicks(const CliOptions& options) {
    const double ticks = std::ceil(options.timeoutSeconds * 100.0 - 1e-9);
    return ticks < 1.0 ? 1 : static_cast<int>(ticks);
}

namespace {

// The options every command that talks to the unit takes, and the ones of a few.
enum HelpOption : unsigned {
    OPTION_PORT = 1u << 0,
    OPTION_TIMEOUT = 1u << 1,
    OPTION_MAX_RESTARTS = 1u << 2,
    OPTION_TRACE = 1u << 3,
    OPTION_NO_VERIFY = 1u << 4,
    OPTION_SERIAL = 1u << 5,
    OPTION_IDENTITY = 1u << 6,
    OPTION_REBUILD = 1u << 7,
    OPTION_DRIFT = 1u << 8,
    OPTION_WITHIN = 1u << 9,
    OPTION_FORMAT = 1u << 10,
    OPTION_UNIT_SETTINGS = 1u << 11,
};
constexpr unsigned UNIT_OPTIONS = OPTION_PORT | OPTION_TIMEOUT | OPTION_MAX_RESTARTS | OPTION_TRACE;

// One command in the overview and in its own help: the lines the overview shows
// for it, its arguments for the usage line, its options and its exit statuses.
struct CommandHelp {
    CliCommand command;
    std::string arguments;
    std::string lines;
    unsigned options;
    std::vector<int> exits;
    bool files;  // names files: the paragraph on how they are read and written applies
};

std::vector<CommandHelp> CommandHelps() {
    const std::string stop = StopRequestWords();
    return {
        {CliCommand::Status,
         "status [--watch]",
         "  status [--watch]          print status, firmware, pointer position (deg), gauge\n"
         "                            reading (the unit's gauge units) and output current (mA)\n"
         "                            once the unit has answered; with --watch, time-stamped,\n"
         "                            after every poll (Offline lines while the unit is silent)\n"
         "                            until " +
             stop +
             " (exit 0);\n"
             "                            a ready unit's table is read first for the gauge reading\n",
         UNIT_OPTIONS,
         {0, 1, 2, 4, 5, 10, 11},
         false},
        {CliCommand::Read,
         "read FILE.cal",
         "  read FILE.cal             read the unit's parameters and save them as FILE.cal\n",
         UNIT_OPTIONS,
         {0, 1, 2, 3, 4, 5, 6, 10, 11},
         true},
        {CliCommand::Write,
         "write FILE.cal",
         "  write FILE.cal            write FILE.cal to the unit, dated today; a file the load\n"
         "                            check would repair is refused, with the reasons. The\n"
         "                            unit is read first and the fields that change are\n"
         "                            printed as the read-back names them (RE1 setpoint\n"
         "                            [switch_0_pos]: 25.7 -> 25.0 % FS); after the write its\n"
         "                            pages are read back and compared (exit 8 on a difference).\n"
         "                            A file whose serial no or type is not the unit's is\n"
         "                            refused (exit 1, both named) unless --keep-identity\n"
         "                            (write it with the unit's serial no and type) or\n"
         "                            --new-identity (write the file's) is given\n",
         UNIT_OPTIONS | OPTION_NO_VERIFY | OPTION_IDENTITY,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11},
         true},
        {CliCommand::Verify,
         "verify FILE.cal",
         "  verify FILE.cal           read the unit and compare it with FILE.cal field by field\n"
         "                            (the date is not in the file and is not compared)\n",
         UNIT_OPTIONS,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11},
         true},
        {CliCommand::Report,
         "report FILE.cal OUT.txt",
         "  report FILE.cal OUT.txt   write the calibration report of FILE.cal (no unit needed);\n"
         "                            a file the load check repairs is reported repaired, as in\n"
         "                            the window, and the reset groups are named on stderr\n",
         OPTION_TIMEOUT,
         {0, 1, 6, 10},
         true},
        {CliCommand::Zero,
         "zero --to TARGET [--file FILE.cal]",
         "  zero --to TARGET          shift the zero offset so that the present pointer position\n"
         "                            reads TARGET: 225.0 or any angle DEG (0 to 359.9), or 0fs,\n"
         "                            the table's first position; 0fs reads the unit's table\n"
         "                            first, or takes it from --file FILE.cal when given\n",
         UNIT_OPTIONS,
         {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11},
         true},
        {CliCommand::FactoryReset,
         "factory-reset --yes",
         "  factory-reset --yes       write the factory parameters to the unit, then read them\n"
         "                            back and compare (exit 8 on a difference)\n",
         UNIT_OPTIONS | OPTION_NO_VERIFY,
         {0, 1, 2, 3, 4, 5, 8, 10, 11},
         false},
        {CliCommand::Record,
         "record --as-found FOUND.cal [--check CHECK.json]... [--html] [-o OUT]",
         "  record --as-found FOUND.cal [--check CHECK.json]... [--html] [-o OUT]\n"
         "                            write the calibration record: the unit's identity, the\n"
         "                            port, the time, the as-found set from FOUND.cal (saved\n"
         "                            by read when the unit came in) and the as-left set read\n"
         "                            from the unit now, side by side in deg, % FS, gauge\n"
         "                            units, mA and s, changed fields marked; plain text, or\n"
         "                            HTML with --html; to OUT, or standard output (- or no\n"
         "                            -o); FOUND.cal is refused (exit 7) if the load check\n"
         "                            would repair it; --check adds a measured check's table\n"
         "                            (at most one as found and one as left, the stage taken\n"
         "                            from the file; a damaged check file: exit 6)\n",
         UNIT_OPTIONS,
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11},
         true},
        {CliCommand::Check,
         "check [CHECK OPTIONS]",
         "  check [--points 0,25,50,75,100] [--units] [--falling] [--tolerance 0.5]\n"
         "        [--current-tolerance X] [--meter] [--settle 2s] [--band 0.1]\n"
         "        [--window 10] [--point-timeout 60s] [--plan-from CHECK.json]\n"
         "        [--as-found|--as-left] [--points-file FILE] [-o CHECK]\n"
         "                            take a measured check against the unit's parameters: for\n"
         "                            each test point (in % of the span, or gauge units with\n"
         "                            --units; --falling: back down again) bring the gauge to\n"
         "                            the target and press Enter, or type the reference's\n"
         "                            value (with --meter then the meter's mA); the point is\n"
         "                            taken once the reading has stayed within --band % of\n"
         "                            the span for --settle, the live reading is shown on\n"
         "                            standard error meanwhile. Each point's line and the\n"
         "                            verdict go to standard output (exit 12 when a point\n"
         "                            fails). --tolerance sets the reading's (and, unless\n"
         "                            --current-tolerance, the current's) +- % of span.\n"
         "                            As found before anything was written in the session,\n"
         "                            unless --as-left. --points-file FILE runs unattended:\n"
         "                            lines \"target, reference[, meter mA]\" (a header line\n"
         "                            allowed), each point taken once settled; with\n"
         "                            --falling a line's values serve both ways; a point whose\n"
         "                            reading is not within --window % of the span of its\n"
         "                            target after --point-timeout ends the check (exit 13).\n"
         "                            A reading settled outside the window with no reference\n"
         "                            typed is asked about; after each point r takes it again,\n"
         "                            at the end any point can be taken again by its number.\n"
         "                            --plan-from takes the plan of a\n"
         "                            check file (the options given change it). -o saves the\n"
         "                            check\n",
         UNIT_OPTIONS,
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13},
         true},
        {CliCommand::Ports, "ports", PortsCommandHelp(), 0, {0, 1}, false},
        {CliCommand::Log,
         "log [--serial SN]",
         "  log [--serial SN]         print the session log: what this program and the window did\n"
         "                            to units, oldest first; --serial: one unit's history\n",
         OPTION_SERIAL,
         {0, 1, 6},
         false},
        {CliCommand::History,
         "history [--serial SN | --drift SN | --rebuild]",
         "  history [--serial SN]     print the calibration jobs (the store beside the session\n"
         "                            log, brought up to date from it first), oldest first: every\n"
         "                            job, or those of one unit; exit 6 when the store cannot be\n"
         "                            used\n"
         "  history --drift SN        print the unit's drift per test point: each job's as-found\n"
         "                            error less the as-left error of the job before, with the\n"
         "                            tolerance\n"
         "  history --rebuild         make the calibration history again from the session log\n"
         "                            (a damaged store is set aside as history.db.damaged)\n",
         OPTION_SERIAL | OPTION_DRIFT | OPTION_REBUILD,
         {0, 1, 6},
         false},
        {CliCommand::Due,
         "due [--within DAYS] [--format text|csv|json]",
         "  due [--within DAYS] [--format text|csv|json]\n"
         "                            print the units due for calibration within DAYS (default\n"
         "                            30): those never left with a passing check and the overdue\n"
         "                            first, then by due date (the last passing job's date plus\n"
         "                            the unit's interval)\n",
         OPTION_WITHIN | OPTION_FORMAT,
         {0, 1, 6},
         false},
        {CliCommand::Units,
         "units set SN [--interval DAYS] [--tag TAG] | units set --type TYPE --interval DAYS | units list",
         "  units set SN [--interval DAYS] [--tag TAG]\n"
         "                            set a unit's calibration interval and tag (the loop or\n"
         "                            position it serves), kept in the session log\n"
         "  units set --type TYPE --interval DAYS\n"
         "                            set the interval of every unit of TYPE without its own\n"
         "  units list [--format text|csv|json]\n"
         "                            print every unit of the history with its due date\n",
         OPTION_UNIT_SETTINGS | OPTION_FORMAT,
         {0, 1, 6},
         false},
    };
}

std::string OptionLines(unsigned options) {
    std::string text;
    if (options & OPTION_PORT) text += PortOptionHelp();
    if (options & OPTION_TIMEOUT)
        text +=
            "  --timeout SEC     give up when the unit has not given a good reply for SEC seconds\n"
            "                    (default 10; status --watch: its first answer only), or when a\n"
            "                    device or FIFO written to has taken no data for that long\n";
    if (options & OPTION_MAX_RESTARTS)
        text +=
            "  --max-restarts N  give a transfer up (exit 11) when spoiled replies have started it\n"
            "                    again N times in a row and another one comes (default 10,\n"
            "                    0 to 1000)\n";
    if (options & OPTION_TRACE)
        text +=
            "  --trace           print every frame sent and every reply received on standard\n"
            "                    error, with a time stamp in seconds, the command it belongs to\n"
            "                    and how it was judged (good, bad status, garbled, cut short,\n"
            "                    time-out, line lost), as the window's line monitor shows them\n";
    if (options & OPTION_NO_VERIFY)
        text += "  --no-verify       write, factory-reset: skip the read-back (saves about 2 s)\n";
    if (options & OPTION_IDENTITY)
        text +=
            "  --keep-identity   write: a file naming another unit is written with the unit's\n"
            "                    serial no and type\n"
            "  --new-identity    write: a file naming another unit is written with its own\n"
            "                    serial no and type (the unit is renamed)\n";
    if (options & OPTION_SERIAL)
        text += "  --serial SN       log, history: only the events of the unit with serial number SN\n";
    if (options & OPTION_REBUILD) text += "  --rebuild         history: the store made again from the session log\n";
    if (options & OPTION_DRIFT) text += "  --drift SN        history: the drift of the unit SN per test point\n";
    if (options & OPTION_WITHIN)
        text += "  --within DAYS     due: the units due within DAYS from today (default 30; 0: due now)\n";
    if (options & OPTION_FORMAT) text += "  --format F        due, units list: text (default), csv or json\n";
    if (options & OPTION_UNIT_SETTINGS)
        text +=
            "  --interval DAYS   units set: the calibration interval (default 365 days)\n"
            "  --tag TAG         units set: the loop or position the unit serves (\"\" removes it)\n"
            "  --type TYPE       units set: the interval of every unit of TYPE\n";
    return text;
}

std::string ExitLine(int status) {
    switch (status) {
        case 0:
            return "  0   done (verify: the unit equals the file)\n";
        case 1:
            return "  1   usage: bad arguments, factory-reset without --yes, or write of a file naming\n"
                   "      another unit without --keep-identity or --new-identity\n";
        case 2:
            return "  2   the port cannot be opened\n";
        case 3:
            return "  3   the unit is not ready (its status is not Online or Service)\n";
        case 4:
            return "  4   the unit is not answering (no good reply within --timeout)\n";
        case 5:
            return "  5   the line was lost (port error: cable or adapter pulled)\n";
        case 6:
            return "  6   file error: a file cannot be read or written (or is not a file); history,\n"
                   "      due, units: the calibration history cannot be used\n";
        case 7:
            return "  7   the calibration file fails the load check (it would be repaired); check: the\n"
                   "      unit's table fails the table check\n";
        case 8:
            return "  8   verify found differences, or a write read back differs from what was written\n";
        case 9:
            return "  9   zero refused: no valid pointer position, or no 0% FS position in the table\n";
        case 10:
            return "  10  interrupted by " + StopRequestWords() + " before the command finished\n";
        case 11:
            return "  11  a transfer was given up: spoiled replies restarted it --max-restarts times\n";
        case 12:
            return "  12  check: a test point is outside its tolerance (or has no verdict)\n";
        case 13:
            return "  13  check: a test point was not reached within --point-timeout (unattended)\n";
        default:
            return "";
    }
}

const char* const FILES_HELP =
    "Files are replaced whole (written to a temporary file, then renamed; a link keeps\n"
    "pointing at the new file); an existing file of the same name is overwritten without\n"
    "a question. OUT.txt, record's OUT and read's FILE.cal may be - (standard output)\n"
    "or an existing device, FIFO or socket, which is written to and never replaced (a\n"
    "FIFO needs its reader first). Only regular files of at most 1 MB are read.\n"
    "Transfers show a progress bar on a terminal and lines \"progress N\" otherwise.\n"
    "Errors go to standard error.\n";

}  // namespace

std::string CliUsage() {
    std::string commands;
    for (const CommandHelp& help : CommandHelps()) commands += help.lines;
    std::string exits;
    for (int status = 0; status <= 13; ++status) exits += ExitLine(status);
    return "usage: vornel-cli COMMAND [ARGUMENTS] --port PORT [OPTIONS]\n"
           "Operates a Vornel unit from scripts, on the same link as the calibration window.\n"
           "\n"
           "commands:\n" +
           commands +
           "\n"
           "options:\n" +
           OptionLines(~0u) +
           "  --help            this text; COMMAND --help or help COMMAND: that command's\n"
           "                    usage, options and exit statuses\n"
           "  --version         the program's version\n"
           "\n" +
           FILES_HELP + "\n" + SessionLogHelp() +
           "\n"
           "exit statuses:\n" +
           exits;
}

std::string CliCommandUsage(CliCommand command) {
    for (const CommandHelp& help : CommandHelps()) {
        if (help.command != command) continue;
        std::string text = "usage: vornel-cli " + help.arguments +
                           ((help.options & OPTION_PORT) ? " --port PORT" : "") + " [OPTIONS]\n\n" + help.lines +
                           "\noptions:\n" + OptionLines(help.options) + "  --help            this text\n\n";
        if (help.files) text += std::string(FILES_HELP) + "\n";
        if (command == CliCommand::Log || command == CliCommand::History || command == CliCommand::Due ||
            command == CliCommand::Units || (help.options & OPTION_PORT))
            text += SessionLogHelp() + "\n";
        text += "exit statuses:\n";
        for (int status : help.exits) text += ExitLine(status);
        return text;
    }
    return CliUsage();
}
