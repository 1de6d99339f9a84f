#pragma once
// The command line of vornel-cli: one command, its file arguments and options.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/unit/ComNumber.h"
#include "model/check/CheckPlan.h"
#include "session/CheckRun.h"
#include "session/RunFaults.h"
#include "session/WriteIdentity.h"

enum class CliCommand {
    None,
    Status,
    Read,
    Write,
    Verify,
    Report,
    Zero,
    FactoryReset,
    Ports,
    Log,
    Record,
    Check,
    History,
    References,
    Due,
    Units
};

// vornel-cli references list | add ID ... | retire ID ...
enum class ReferencesAction { List, Add, Retire };

// Where `zero` moves the present pointer position.
enum class ZeroTargetKind { Angle, ZeroFs };

struct CliOptions {
    CliCommand command = CliCommand::None;
    CliCommand helpCommand = CliCommand::None;  // --help or help: the command asked about (None: all)
    std::string calFile;                        // read, write, verify, report
    std::string reportFile;                     // report: the text file to write
    // --port: a COM number, a device path or a by-id name.
    bool portGiven = false;
    std::optional<ComNumber> comPort;  // set for COM1..COM16
    std::string portPath;              // set for a device path
    std::string portName;              // set for a name in /dev/serial/by-id
    double timeoutSeconds = 10.0;
    int maxRestarts = DEFAULT_MAX_RESTARTS;  // --max-restarts: restarts of one transfer before it is given up
    bool watch = false;                      // status --watch
    bool yes = false;                        // factory-reset --yes
    bool trace = false;                      // --trace: every frame and reply on standard error
    bool noVerify = false;                   // write, factory-reset: no read-back after the write
    // write --keep-identity / --new-identity: a file naming another unit is written
    // with the unit's serial number and type, or with its own; neither: refused.
    IdentityChoice identity = IdentityChoice::NotGiven;
    ZeroTargetKind zeroKind = ZeroTargetKind::Angle;
    uint16_t zeroAngle = 0;  // 0.1 deg, for ZeroTargetKind::Angle
    bool zeroGiven = false;
    std::string zeroFile;  // zero --file: 0fs from this file instead of the unit
    std::string serial;    // log --serial: one unit's history
    bool serialGiven = false;
    bool rebuild = false;     // history --rebuild: the store made again from the session log
    bool push = false;        // history push: the events the history server lacks sent to it
    bool plant = false;       // history --plant, due --plant: the plant's, from the history server
    bool verifyLog = false;   // log --verify: the session log's chain checked
    std::string driftSerial;  // history --drift SN: the unit's drift per test point
    bool driftGiven = false;
    int withinDays = 30;  // due --within DAYS
    bool withinGiven = false;
    std::string listFormat = "text";  // due, units list --format text|csv|json
    bool formatGiven = false;
    std::string unitsVerb;   // units set | list
    std::string unitSerial;  // units set SN
    int intervalDays = 0;    // units set --interval DAYS (0: not given)
    std::string tag;         // units set --tag TAG
    bool tagGiven = false;
    std::string unitType;  // units set --type TYPE: every unit of that type
    bool typeGiven = false;
    std::string asFoundFile;              // record --as-found: the file read saved when the unit came in
    std::string outputFile = "-";         // record -o: where the record goes ("-": standard output)
    bool html = false;                    // record --html
    std::vector<std::string> checkFiles;  // record --check: measured checks (one as found, one as left at most)
    bool outputGiven = false;             // -o was given
    std::string recordJob;                // record --job ID: a closed job's record issued again ("": not given)
    // check: the plan (--points, --units, --falling, --tolerance, --current-tolerance,
    // --meter, --settle, --band), the points file and the stage asked for.
    CheckPlan checkPlan;
    unsigned checkPlanGiven = 0;  // PLAN_* bits: the parts of checkPlan the command line set
    std::string planFrom;         // --plan-from: a check file whose plan the others change
    std::string pointsFile;
    CheckStageChoice checkStage = CheckStageChoice::Session;
    // check --reference (repeatable): the standards used; history --reference:
    // the one whose checks are listed; references add/retire: the one meant.
    std::vector<std::string> references;
    bool allowOverdueReference = false;  // check --allow-overdue-reference
    std::string since;                   // history --since DATE
    ReferencesAction referencesAction = ReferencesAction::List;
    // references add: --kind, --certificate, --due, --uncertainty (--serial: the standard's);
    // references retire: --reason.
    std::string referenceKind;
    std::string referenceCertificate;
    std::string referenceDue;
    std::string referenceUncertainty;
    std::string referenceReason;
};

// The parts of a check plan an option sets (CliOptions::checkPlanGiven).
enum : unsigned {
    PLAN_POINTS = 1u << 0,
    PLAN_SCALE = 1u << 1,
    PLAN_FALLING = 1u << 2,
    PLAN_READING_TOLERANCE = 1u << 3,
    PLAN_CURRENT_TOLERANCE = 1u << 4,
    PLAN_METER = 1u << 5,
    PLAN_BAND = 1u << 6,
    PLAN_SETTLE = 1u << 7,
    PLAN_WINDOW = 1u << 8,
    PLAN_POINT_TIMEOUT = 1u << 9,
};

// `base` with the parts `given` names taken from `options`.
CheckPlan OverlayPlan(CheckPlan base, const CheckPlan& options, unsigned given);

enum class ParseOutcome { Run, Help, Version, Error };

// `args` without the program name. On Error `error` says what is wrong.
ParseOutcome ParseCliArgs(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// "COM1".."COM16" (any case) gives the number; a higher COMn is the path
// \\.\COMn on Windows (which numbers every port itself) and refused elsewhere;
// anything with a '/' or a '\' is a path; another plain name is a
// /dev/serial/by-id name. Kernel names such as ttyUSB0 are refused: a device is
// given by its path.
bool ParsePortArgument(const std::string& text, std::optional<ComNumber>* number, std::string* path, std::string* name);
// "225.0", "12.3", "0" ... as tenths of a degree, 0..3599; digits past the first
// decimal are cut off, as the window's field does. False for anything else.
bool ParseAngleTenths(const std::string& text, uint16_t* tenths);

// The --help text, exit statuses included.
std::string CliUsage();
// One command's usage, options and exit statuses (COMMAND --help, help COMMAND).
std::string CliCommandUsage(CliCommand command);

// "2s", "500ms", "1.5" (seconds) as whole ms above 0, at most an hour.
bool ParseSettleTime(const std::string& text, int* ms);

// The whole ticks in the time-out (10 ms each), at least one.
int TimeoutTicks(const CliOptions& options);
