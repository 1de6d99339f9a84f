/*
 * Builds the two tables that describe the command line: one row per command with its words, help
 * and exit statuses, and one row per option with the commands it fits and the function that takes
 * its value. An option's value reaches that function as a pointer that is null when none was
 * given. The function checks it, usually through a Take helper, then stores it in the CliOptions
 * held by the OptionContext and returns true; otherwise it leaves a refusal text in the context's
 * error and returns false. The check options share one CheckPlan and a mask of PLAN_ bits saying
 * which parts were set. Row order matters among the options, since it decides which refusal is
 * named first.
 */
#include "cli/CliCommandTable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/CliOutput.h"
#include "cli/HistoryLines.h"
#include "cli/SystemWords.h"
#include "model/text/NumberText.h"
#include "model/check/ReferenceUse.h"

namespace {

// One day, itself still accepted by --timeout. The refusal text of that option spells 86400 out by
// hand, so the two must change together.
constexpr double MAX_TIMEOUT_SECONDS = 86400.0;
// Highest count --max-restarts accepts. Its refusal and its help line both write 1000 as plain
// text and do not follow this constant.
constexpr long MAX_RESTARTS_LIMIT = 1000;

// Works on its own copy, so the caller's text keeps its case for messages. The cast to unsigned
// char is needed because std::tolower is undefined for negative values, which a plain char can
// hold for bytes above 127.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Cuts the text at its commas and parses piece by piece, stopping at the first piece that is no
// number. For "0,25,50" the commas are found at 1 and 4, the pieces are "0", "25" and "50", and
// the third is the last because no comma follows it. On failure the points parsed so far stay in
// the list, so a caller must go by the return value and not by the contents.
bool ParsePointList(const std::string& text, std::vector<double>* points) {
    // Clearing first makes a second --points replace the first list instead of adding to it.
    points->clear();
    std::size_t start = 0;
    // Ends only by a return: each round either fails, finishes on the last piece, or moves start
    // past one more comma.
    while (true) {
        const std::size_t comma = text.find(',', start);
        double value = 0.0;
        // The length is comma - start, which leaves the comma out; with no comma left, npos takes
        // the rest of the text. After a trailing comma start equals the text's size, which substr
        // still allows, and the piece handed on is empty.
        if (!ParseWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                              &value))
            return false;
        points->push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Returns false on purpose, so that a failing check can store its message and leave in one
// statement: return Refuse(c, ...).
bool Refuse(OptionContext& c, const std::string& text) {
    c.error = text;
    return false;
}

// Returns true because a flag cannot be refused once its row applies; this lets the function in
// the row be a single expression.
bool Set(bool& flag) {
    flag = true;
    return true;
}

// The value, or "" where none was given (for the refusal's "not ''").
std::string Given(const std::string* value) { return value != nullptr ? *value : std::string(); }

// Giving the same choice twice is accepted; only the opposite one is refused. The test looks at
// what is already stored, so the result is the same whichever of the two options comes first. This
// is why neither row fills its excluded-option column.
bool TakeIdentity(OptionContext& c, IdentityChoice choice) {
    if (c.options.identity != IdentityChoice::NotGiven && c.options.identity != choice)
        return Refuse(c, "give --keep-identity or --new-identity, not both");
    c.options.identity = choice;
    return true;
}

// Expects exactly one of the three PLAN_ bits tested here. The value goes into the plan and the
// bit into checkPlanGiven, which keeps "the user asked for this" apart from a value that merely
// stands in the plan. The help of --plan-from relies on that difference: the options given change
// the file's plan.
bool TakePlanFlag(OptionContext& c, unsigned part) {
    if (part == PLAN_FALLING) c.options.checkPlan.falling = true;
    if (part == PLAN_METER) c.options.checkPlan.meter = true;
    // The scale is an enum where the other two parts are bools, so --units selects the gauge units
    // here instead of setting a flag.
    if (part == PLAN_SCALE) c.options.checkPlan.scale = PointScale::GaugeUnits;
    c.options.checkPlanGiven |= part;
    return true;
}

// --tolerance, --current-tolerance, --band, --window: a percentage above 0.
bool TakePercentage(OptionContext& c, const std::string* value, double* number) {
    // The null test must stay first, since the next one dereferences the value. The parser writes
    // to *number before the sign is tested, so a refused 0 or -1 has already been stored there;
    // callers therefore pass a local variable and copy it into the plan only after success.
    if (value == nullptr || !ParseWholeNumber(*value, number) || *number <= 0.0)
        return Refuse(
            c, c.name + " needs a percentage above 0, not '" + Given(value) + "'" + DecimalMarkHint(Given(value)));
    return true;
}

// --settle, --point-timeout: a time above 0 and at most an hour.
bool TakeTime(OptionContext& c, const std::string* value, int* ms, unsigned part, const char* examples) {
    // The limits are applied by ParseSettleTime, while the message states them in words, so a
    // change of the range has to be made in both places. The examples come from the caller,
    // because a settling time and a point time-out have different typical sizes.
    if (value == nullptr || !ParseSettleTime(*value, ms))
        return Refuse(c, c.name + " needs a time above 0 and at most 3600 s (" + examples + "), not '" + Given(value) +
                             "'" + DecimalMarkHint(Given(value)));
    // Reached only with an accepted time, so a refused option never counts as given. The bit is
    // added with |= to keep those of the options before it.
    c.options.checkPlanGiven |= part;
    return true;
}

// A file or a name that may not be empty.
bool TakeName(OptionContext& c, const std::string* value, std::string* into, const char* refusal) {
    // The refusal is a fixed text and does not quote the value: a missing one and an empty one are
    // answered alike. The target is written only after this test and keeps its earlier content on
    // refusal.
    if (value == nullptr || value->empty()) return Refuse(c, refusal);
    *into = *value;
    // A caller that also keeps a Given flag sets it after this result, never before, so the flag
    // implies a name that is not empty.
    return true;
}

// One text for a whole group of rows: whichever of them is met outside check, the user reads the
// same sentence. An option that joins the group has to be added to the wording by hand.
const char* const CHECK_REFUSAL =
    "--points, --points-file, --plan-from, --units, --falling, --tolerance, --current-tolerance, --meter, "
    "--settle and --band belong to check";
// Kept apart from the text for check because --as-found exists for both commands with different
// meanings; this one speaks for the form that takes a file.
const char* const RECORD_REFUSAL = "--as-found, --html and -o belong to record";
// Shared by the four rows whose values describe a standard being entered in the register. --reason
// is not among them, because it goes with retiring one.
const char* const REFERENCE_REFUSAL = "--kind, --certificate, --due and --uncertainty belong to references add";

// Shared by the --interval, --tag and --type rows. All three carry the mask of the whole units
// command, so the narrowing to "units set" stands in this wording and not in the mask.
const char* const UNIT_SETTINGS_REFUSAL = "--interval, --tag and --type belong to units set";

// --within and --interval: whole days from `least` to 36600.
bool TakeDays(OptionContext& c, const std::string* value, int least, int* into) {
    // Parsed as a double so that a fraction can be recognised and refused instead of being cut off
    // silently: for 1.5 std::floor gives 1, which differs, and the text is refused, while 30
    // equals its floor and passes.
    double days = 0.0;
    // The comparisons run on the double, before the conversion to int below; with 36600 as the
    // upper limit the conversion cannot overflow. Both ends are accepted. The lower end differs by
    // caller: 0 for --within, where it means due now, and 1 for --interval, since an interval of
    // no days would make no sense.
    if (value == nullptr || !ParseWholeNumber(*value, &days) || days != std::floor(days) || days < least ||
        days > 36600)
        return Refuse(c, c.name + " needs a whole number of days from " + std::to_string(least) + " to 36600, not '" +
                             Given(value) + "'");
    *into = static_cast<int>(days);
    // The Given flag is left to the caller: --within sets one after this returns, --interval sets
    // none.
    return true;
}

// references add's --kind, --certificate, --due and --uncertainty.
bool TakeReferenceField(OptionContext& c, const std::string* value, std::string* into) {
    // Only a missing value is refused. Unlike TakeName this lets an empty text through, so code
    // that reads the field has to be ready for "".
    if (value == nullptr) return Refuse(c, c.name + " needs a value");
    *into = *value;
    // One flag for all four options, held in the context and not in CliOptions. It tells that at
    // least one of them was used, not which one.
    c.referenceFieldGiven = true;
    return true;
}
// Has every bit set, so a mask test passes for whatever command was given. Used for the rows that
// are limited by the only-check column instead of by their mask.
constexpr unsigned ANY_COMMAND = ~0u;

}  // namespace

// A new command is a row here: its word, how many file names follow it, its
// usage arguments, its lines in the overview (and its own help), its exit
// statuses, whether the files and session log paragraphs apply to it.
std::vector<CliCommandRow> CliCommandRows() {
    // The rows are filled by position, so a value added or left out shifts those behind it. The
    // last two are both bool, files first and session log second, and swapping them would still
    // compile: report has true, false because it works on a file without a unit. A status named in
    // the help belongs in the row's list too, as 12, 13 and 15 do for check. The stop words come
    // from a call, which makes the help of status a string joined at run time while the
    // neighbouring ones are literals.
    const std::string stop = StopRequestWords();
    return {
        {CliCommand::Status,
         "status",
         0,
         "status [--watch]",
         "  status [--watch]          print status, firmware, pointer position (deg), gauge\n"
         "                            reading (the unit's gauge units) and output current (mA)\n"
         "                            once the unit has answered; with --watch, time-stamped,\n"
         "                            after every poll (Offline lines while the unit is silent)\n"
         "                            until " +
             stop +
             " (exit 0);\n"
             "                            a ready unit's table is read first for the gauge reading\n",
         {0, 1, 2, 4, 5, 10, 11},
         false,
         true},
        {CliCommand::Read,
         "read",
         1,
         "read FILE.cal",
         "  read FILE.cal             read the unit's parameters and save them as FILE.cal\n",
         {0, 1, 2, 3, 4, 5, 6, 10, 11},
         true,
         true},
        {CliCommand::Write,
         "write",
         1,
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
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11},
         true,
         true},
        {CliCommand::Verify,
         "verify",
         1,
         "verify FILE.cal",
         "  verify FILE.cal           read the unit and compare it with FILE.cal field by field\n"
         "                            (the date is not in the file and is not compared)\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11},
         true,
         true},
        {CliCommand::Report,
         "report",
         2,
         "report FILE.cal OUT.txt",
         "  report FILE.cal OUT.txt   write the calibration report of FILE.cal (no unit needed);\n"
         "                            a file the load check repairs is reported repaired, as in\n"
         "                            the window, and the reset groups are named on stderr\n",
         {0, 1, 6, 10},
         true,
         false},
        {CliCommand::Zero,
         "zero",
         0,
         "zero --to TARGET [--file FILE.cal]",
         "  zero --to TARGET          shift the zero offset so that the present pointer position\n"
         "                            reads TARGET: 225.0 or any angle DEG (0 to 359.9), or 0fs,\n"
         "                            the table's first position; 0fs reads the unit's table\n"
         "                            first, or takes it from --file FILE.cal when given\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11},
         true,
         true},
        {CliCommand::FactoryReset,
         "factory-reset",
         0,
         "factory-reset --yes",
         "  factory-reset --yes       write the factory parameters to the unit, then read them\n"
         "                            back and compare (exit 8 on a difference)\n",
         {0, 1, 2, 3, 4, 5, 8, 10, 11},
         false,
         true},
        {CliCommand::Record,
         "record",
         0,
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
         "                            from the file; a damaged check file: exit 6); the record\n"
         "                            carries its certificate number, technician, station,\n"
         "                            reference standards, next due date, the job's revision\n"
         "                            and the digest of the job's last event in the log\n"
         "  record --job ID [--html] [-o OUT]\n"
         "                            the record of the closed job ID issued again, byte for\n"
         "                            byte as first issued, from the calibration history (no\n"
         "                            unit needed; no such job or never issued: exit 1)\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11},
         true,
         true},
        {CliCommand::Check,
         "check",
         0,
         "check [CHECK OPTIONS]",
         "  check [--points 0,25,50,75,100] [--units] [--falling] [--tolerance 0.5]\n"
         "        [--current-tolerance X] [--meter] [--settle 2s] [--band 0.1]\n"
         "        [--window 10] [--point-timeout 60s] [--plan-from CHECK.json]\n"
         "        [--as-found|--as-left] [--points-file FILE] [-o CHECK]\n"
         "        [--reference ID]... [--allow-overdue-reference]\n"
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
         "                            check. --reference names a reference standard of the\n"
         "                            register used (repeatable): one not in it, retired or\n"
         "                            past its due date is refused before the unit is touched\n"
         "                            (exit 15); --allow-overdue-reference uses an overdue one\n"
         "                            and marks the check\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 15},
         true,
         true},
        {CliCommand::Ports, "ports", 0, "ports", PortsCommandHelp(), {0, 1}, false, false},
        {CliCommand::Log,
         "log",
         0,
         "log [--serial SN | --verify]",
         "  log [--serial SN]         print the session log: what this program and the window did\n"
         "                            to units, oldest first; --serial: one unit's history\n"
         "  log --verify              check the session log's chain of digests: names the first\n"
         "                            line that does not follow (changed, removed, added, a\n"
         "                            generation missing or out of order); exit 14 when one does\n",
         {0, 1, 6, 14},
         false,
         true},
        {CliCommand::History,
         "history",
         0,
         "history [--serial SN | --drift SN | --rebuild] [--plant] | history push",
         "  history [--serial SN]     print the calibration jobs (the store beside the session\n"
         "                            log, brought up to date from it first), oldest first: every\n"
         "                            job, or those of one unit; exit 6 when the store cannot be\n"
         "                            used\n"
         "  history --drift SN        print the unit's drift per test point: each job's as-found\n"
         "                            error less the as-left error of the job before, with the\n"
         "                            tolerance\n"
         "  history --plant [--serial SN]\n"
         "                            the plant's jobs, from the history server (history-server\n"
         "                            setting), each with its station; the station's own when\n"
         "                            the server cannot be reached (said on stderr, exit 16)\n"
         "  history push              send the events of the session log the history server\n"
         "                            lacks (batches, each in one transaction; again changes\n"
         "                            nothing); says what was pushed and what waits; exit 16\n"
         "                            when the server cannot be used (they wait in the log), 17\n"
         "                            when it refuses them (the line named), 10 when stopped\n"
         "                            between batches (those sent are kept)\n"
         "  history --rebuild         make the calibration history again from the session log\n"
         "                            (a damaged store is set aside as history.db.damaged)\n"
         "  history --reference ID [--since DATE]\n"
         "                            every check taken with the reference standard ID (from\n"
         "                            DATE on, YYYY-MM-DD, UTC): unit, time, stage, verdict,\n"
         "                            station and user, oldest first\n",
         {0, 1, 6, 10, 16, 17},
         false,
         true},
        {CliCommand::Due,
         "due",
         0,
         "due [--within DAYS] [--format text|csv|json] [--plant]",
         "  due [--within DAYS] [--format text|csv|json]\n"
         "                            print the units due for calibration within DAYS (default\n"
         "                            30): those never left with a passing check and the overdue\n"
         "                            first, then by due date (the last passing job's date plus\n"
         "                            the unit's interval); --plant: the plant's units, from\n"
         "                            the history server, each job named with its station\n",
         {0, 1, 6, 16},
         false,
         true},
        // Its verb and the unit's serial number are words after it (CliArgs.cpp takes them).
        {CliCommand::Units,
         "units",
         0,
         "units set SN [--interval DAYS] [--tag TAG] | units set --type TYPE --interval DAYS | units list",
         "  units set SN [--interval DAYS] [--tag TAG]\n"
         "                            set a unit's calibration interval and tag (the loop or\n"
         "                            position it serves), kept in the session log\n"
         "  units set --type TYPE --interval DAYS\n"
         "                            set the interval of every unit of TYPE without its own\n"
         "  units list [--format text|csv|json]\n"
         "                            print every unit of the history with its due date\n",
         {0, 1, 6},
         false,
         true},
        // Its action and the standard's ID are words after it (CliArgs.cpp takes them).
        {CliCommand::References,
         "references",
         0,
         "references [list | add ID ... | retire ID [--reason TEXT]]",
         "  references [list]         the register of reference standards: ID, kind, serial\n"
         "                            number, certificate, due date, uncertainty; retired and\n"
         "                            overdue ones marked\n"
         "  references add ID --certificate C --due YYYY-MM-DD [--kind K] [--serial SN]\n"
         "        [--uncertainty U]   enter a standard in the register, or give one its new\n"
         "                            certificate (past checks keep the one they were taken with)\n"
         "  references retire ID [--reason TEXT]\n"
         "                            take a standard out of use for good\n",
         {0, 1, 6},
         false,
         true},
    };
}

// Rows are filled by position, like those of the commands. The functions in them capture nothing,
// so whatever they need has to come through the OptionContext, and a row can be moved without
// regard to local variables. A name may occur in two rows, as --as-found does; a search by name
// alone would then find only the first.
std::vector<CliOptionRow> CliOptionRows() {
    // Each of these is the bit of one command. A row's mask is such bits joined with |, so write |
    // factoryReset admits an option to exactly those two commands.
    const unsigned status = CommandBit(CliCommand::Status);
    const unsigned write = CommandBit(CliCommand::Write);
    const unsigned factoryReset = CommandBit(CliCommand::FactoryReset);
    const unsigned zero = CommandBit(CliCommand::Zero);
    const unsigned record = CommandBit(CliCommand::Record);
    const unsigned check = CommandBit(CliCommand::Check);
    const unsigned history = CommandBit(CliCommand::History);
    // Built from the history bit above it, so it has to follow that line. The --serial row widens
    // it further with references, where the same option gives the standard's serial number.
    const unsigned logAndHistory = CommandBit(CliCommand::Log) | history;
    const unsigned references = CommandBit(CliCommand::References);
    const unsigned due = CommandBit(CliCommand::Due);
    const unsigned units = CommandBit(CliCommand::Units);
    // A new option is a row: name, alias, argument, the commands it belongs to,
    // its refusal for the others (empty: every command takes it), its help line
    // (empty: the command's lines describe it), whether its value names a file,
    // whether only check knows it, an option it excludes and what is said then,
    // and the function that takes its value into CliOptions. A row with a
    // refusal goes where that refusal should come among the others (the first
    // misplaced option in this order is named); a row with help lines goes
    // where they are listed.
    return {
        {"--watch", "", OptionArgument::None, status, "--watch belongs to status", "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.watch); }},
        {"--yes", "", OptionArgument::None, factoryReset, "--yes belongs to factory-reset", "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.yes); }},
        {"--port", "", OptionArgument::Value, UNIT_COMMANDS, "", PortOptionHelp(), true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // A missing value gets its own message because the one below quotes the value, which
             // would mean dereferencing a null pointer.
             if (value == nullptr) return Refuse(c, "--port needs " + PortArgumentWords());
             CliOptions& o = c.options;
             // The parser receives all three port fields, since a port may be named in more than
             // one way. An empty text is turned away before the parser sees it.
             if (value->empty() || !ParsePortArgument(*value, &o.comPort, &o.portPath, &o.portName))
                 return Refuse(c, "--port needs " + PortArgumentWords() + ", not '" + *value + "'");
             // Set last, so that it is true only when the port fields come from an argument that
             // was accepted.
             o.portGiven = true;
             return true;
         }},
        {"--timeout", "", OptionArgument::Value, UNIT_COMMANDS | CommandBit(CliCommand::Report), "",
         "  --timeout SEC     give up when the unit has not given a good reply for SEC seconds\n"
         "                    (default 10; status --watch: its first answer only), or when a\n"
         "                    device or FIFO written to has taken no data for that long\n",
         false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Separate from the range test for the same reason as in --port: the later message
             // quotes *value.
             if (value == nullptr) return Refuse(c, "--timeout needs a number of seconds");
             // A local variable, so that timeoutSeconds keeps its earlier value when the new one
             // is refused.
             double s = 0.0;
             // The parser has to succeed before s means anything, hence the order. 0 is refused,
             // because it would give up at once; 86400 is accepted and anything above it is not.
             if (!ParseWholeNumber(*value, &s) || s <= 0.0 || s > MAX_TIMEOUT_SECONDS)
                 return Refuse(c, "--timeout needs seconds above 0 (at most 86400), not '" + *value + "'" +
                                      DecimalMarkHint(*value));
             // Kept in seconds as a double, so a fraction of a second is not lost here. A second
             // --timeout replaces the first.
             c.options.timeoutSeconds = s;
             return true;
         }},
        {"--max-restarts", "", OptionArgument::Value, UNIT_COMMANDS, "",
         "  --max-restarts N  give a transfer up (exit 11) when spoiled replies have started it\n"
         "                    again N times in a row and another one comes (default 10,\n"
         "                    0 to 1000)\n",
         false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Tested before strtol is called, which needs a real string to read from.
             if (value == nullptr) return Refuse(c, "--max-restarts needs a number of restarts");
             char* end = nullptr;
             // strtol reports an overflow through errno but does not reset it on success. Without
             // this line an error left by some earlier call would make a good number look bad.
             errno = 0;
             // Base 10 is given explicitly, so "010" is ten; base 0 would read the leading zero as
             // octal and give 8.
             const long n = std::strtol(value->c_str(), &end, 10);
             // strtol alone is too lenient: it skips leading blanks, accepts a sign and stops
             // quietly at the first character that does not fit. The first character must
             // therefore be a digit, which refuses " 5", "+5" and "-5", and *end must be the
             // closing null, which refuses "10x", where end points at the x. errno covers numbers
             // too large for a long, and the limit covers the rest.
             if (value->empty() || std::isdigit(static_cast<unsigned char>((*value)[0])) == 0 || errno != 0 ||
                 *end != '\0' || n < 0 || n > MAX_RESTARTS_LIMIT)
                 return Refuse(c, "--max-restarts needs a whole number from 0 to 1000, not '" + *value + "'");
             // The value is between 0 and 1000 here, so narrowing it to int loses nothing. 0 is a
             // valid choice: no restart is tolerated.
             c.options.maxRestarts = static_cast<int>(n);
             return true;
         }},
        {"--trace", "", OptionArgument::None, UNIT_COMMANDS, "",
         "  --trace           print every frame sent and every reply received on standard\n"
         "                    error, with a time stamp in seconds, the command it belongs to\n"
         "                    and how it was judged (good, bad status, garbled, cut short,\n"
         "                    time-out, line lost), as the window's line monitor shows them\n",
         false, false, "", "", [](OptionContext& c, const std::string*) { return Set(c.options.trace); }},
        {"--no-verify", "", OptionArgument::None, write | factoryReset,
         "--no-verify belongs to write and factory-reset",
         "  --no-verify       write, factory-reset: skip the read-back (saves about 2 s)\n", false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.noVerify); }},
        {"--keep-identity", "", OptionArgument::None, write, "--keep-identity and --new-identity belong to write",
         "  --keep-identity   write: a file naming another unit is written with the unit's\n"
         "                    serial no and type\n",
         false, false, "", "",
         [](OptionContext& c, const std::string*) { return TakeIdentity(c, IdentityChoice::KeepUnit); }},
        {"--new-identity", "", OptionArgument::None, write, "--keep-identity and --new-identity belong to write",
         "  --new-identity    write: a file naming another unit is written with its own\n"
         "                    serial no and type (the unit is renamed)\n",
         false, false, "", "",
         [](OptionContext& c, const std::string*) { return TakeIdentity(c, IdentityChoice::TakeNew); }},
        {"--to", "", OptionArgument::Value, zero, "--to and --file belong to zero", "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The words differ from the message further down, which can name the refused text and
             // add a hint about the decimal mark.
             if (value == nullptr) return Refuse(c, "--to needs 0fs or an angle in degrees");
             CliOptions& o = c.options;
             // Tried before the angle, and in lower case, so that 0FS and 0Fs are understood as
             // well. Only the comparison uses the lowered copy; the refusal shows the text as
             // typed.
             if (Lower(*value) == "0fs") {
                 o.zeroKind = ZeroTargetKind::ZeroFs;
             } else if (ParseAngleTenths(*value, &o.zeroAngle)) {
                 // zeroKind decides how the target is to be read. After --to 90 --to 0fs the angle
                 // of the first is still stored, but the kind is ZeroFs, so zeroAngle counts only
                 // when the kind is Angle.
                 o.zeroKind = ZeroTargetKind::Angle;
             } else {
                 return Refuse(c, "--to needs 0fs or an angle from 0 to 359.9 degrees, not '" + *value + "'" +
                                      DecimalMarkHint(*value));
             }
             // Both accepted forms arrive here and the refusal has returned before it, so
             // zeroGiven goes with a zeroKind that was set.
             o.zeroGiven = true;
             return true;
         }},
        {"--file", "", OptionArgument::Value, zero, "--to and --file belong to zero", "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Stores the name and opens nothing. That it makes sense only together with a 0fs
             // target cannot be judged here, because --to may still follow.
             return TakeName(c, value, &c.options.zeroFile, "--file needs a calibration file");
         }},
        {"--serial", "", OptionArgument::Value, logAndHistory | references,
         "--serial belongs to log, history and references add",
         "  --serial SN       log, history: only the events of the unit with serial number SN\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Serves three commands with one field: a filter for log and history, the standard's
             // own number for references add. An empty serial number is refused for all of them.
             if (!TakeName(c, value, &c.options.serial, "--serial needs a serial number")) return false;
             c.options.serialGiven = true;
             return true;
         }},
        {"--verify", "", OptionArgument::None, CommandBit(CliCommand::Log), "--verify belongs to log", "", false, false,
         "--serial", "give log --verify or --serial, not both",
         [](OptionContext& c, const std::string*) { return Set(c.options.verifyLog); }},
        {"--reference", "", OptionArgument::Value, check | history, "--reference belongs to check and history",
         "  --reference ID    check: a reference standard used (repeatable); history: the checks\n"
         "                    taken with it\n",
         true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Written out instead of using TakeName, because the option is repeatable and its
             // target is a list and not a single string.
             if (value == nullptr || value->empty())
                 return Refuse(c, "--reference needs the ID of a reference standard");
             // Appends, so the IDs stay in the order given and one typed twice is held twice.
             // Whether an ID is in the register is not looked up at this point.
             c.options.references.push_back(*value);
             return true;
         }},
        {"--allow-overdue-reference", "", OptionArgument::None, check,
         "--allow-overdue-reference belongs to check --reference",
         "  --allow-overdue-reference\n"
         "                    check: use a standard past its due date; the check is marked\n",
         false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.allowOverdueReference); }},
        {"--since", "", OptionArgument::Value, history, "--since belongs to history --reference", "", false, false, "",
         "",
         [](OptionContext& c, const std::string* value) {
             // The date is checked here but kept as text. With the year first and fixed widths,
             // YYYY-MM-DD sorts as text in the order of time.
             if (value == nullptr || !IsCalendarDate(*value))
                 return Refuse(c, "--since needs a date as YYYY-MM-DD, not '" + Given(value) + "'");
             c.options.since = *value;
             return true;
         }},
        {"--kind", "", OptionArgument::Value, references, REFERENCE_REFUSAL, "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The four reference fields go through one helper, so that each also sets the flag
             // they share in the context.
             return TakeReferenceField(c, value, &c.options.referenceKind);
         }},
        {"--certificate", "", OptionArgument::Value, references, REFERENCE_REFUSAL, "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             return TakeReferenceField(c, value, &c.options.referenceCertificate);
         }},
        {"--due", "", OptionArgument::Value, references, REFERENCE_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Taken as text like its neighbours: at this point only a missing value is refused.
             return TakeReferenceField(c, value, &c.options.referenceDue);
         }},
        {"--uncertainty", "", OptionArgument::Value, references, REFERENCE_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             return TakeReferenceField(c, value, &c.options.referenceUncertainty);
         }},
        {"--reason", "", OptionArgument::Value, references, "--reason belongs to references retire", "", true, false,
         "", "",
         [](OptionContext& c, const std::string* value) {
             // Does not use TakeReferenceField, since that would set referenceFieldGiven and make
             // a reason look like one of the fields of references add. An empty reason is
             // accepted.
             if (value == nullptr) return Refuse(c, c.name + " needs a value");
             c.options.referenceReason = *value;
             // A flag of its own in the context, because the text alone cannot tell an empty
             // reason from none.
             c.reasonGiven = true;
             return true;
         }},
        {"--drift", "", OptionArgument::Value, history, "--drift belongs to history",
         "  --drift SN        history: the drift of the unit SN per test point\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Goes into driftSerial and not into serial, so --drift and --serial can be told
             // apart when both are typed.
             if (!TakeName(c, value, &c.options.driftSerial, "--drift needs a serial number")) return false;
             c.options.driftGiven = true;
             return true;
         }},
        {"--within", "", OptionArgument::Value, due, "--within belongs to due",
         "  --within DAYS     due: the units due within DAYS from today (default 30; 0: due now)\n", true, false, "",
         "",
         [](OptionContext& c, const std::string* value) {
             // 0 is allowed as the lowest value and selects what is due now.
             if (!TakeDays(c, value, 0, &c.options.withinDays)) return false;
             // Tells an explicit --within 30 from the default of the same size, which withinDays
             // alone could not.
             c.options.withinGiven = true;
             return true;
         }},
        {"--format", "", OptionArgument::Value, due | units, "--format belongs to due and units list",
         "  --format F        due, units list: text (default), csv or json\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Needed only as a place for the parser to write to. Its value is not used
             // afterwards; the parse serves as a check of the text.
             ListFormat format = ListFormat::Text;
             if (value == nullptr || !ParseListFormat(*value, &format))
                 return Refuse(c, "--format needs text, csv or json, not '" + Given(value) + "'");
             // The text is stored, not the enum, so whoever needs the format has to parse it
             // again. It has passed ParseListFormat once by then.
             c.options.listFormat = *value;
             c.options.formatGiven = true;
             return true;
         }},
        {"--interval", "", OptionArgument::Value, units, UNIT_SETTINGS_REFUSAL,
         "  --interval DAYS   units set: the calibration interval (default 365 days)\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) { return TakeDays(c, value, 1, &c.options.intervalDays); }},
        {"--tag", "", OptionArgument::Value, units, UNIT_SETTINGS_REFUSAL,
         "  --tag TAG         units set: the loop or position the unit serves (\"\" removes it)\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // An empty value must get through, since --tag "" is how a tag is removed. TakeName
             // would refuse it, so only the missing value is caught.
             if (value == nullptr)
                 return Refuse(c, "--tag needs the loop or position the unit serves (\"\" removes it)");
             c.options.tag = *value;
             // Without this flag an empty tag would mean two things: remove the tag, or --tag was
             // not given at all.
             c.options.tagGiven = true;
             return true;
         }},
        {"--type", "", OptionArgument::Value, units, UNIT_SETTINGS_REFUSAL,
         "  --type TYPE       units set: the interval of every unit of TYPE\n", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Unlike the tag, an empty type has no meaning and is refused.
             if (!TakeName(c, value, &c.options.unitType, "--type needs a unit type")) return false;
             c.options.typeGiven = true;
             return true;
         }},
        {"--plant", "", OptionArgument::None, history | due, "--plant belongs to history and due",
         "  --plant           history, due: the plant's, from the history server\n", false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.plant); }},
        {"--rebuild", "", OptionArgument::Ignored, history, "--rebuild belongs to history",
         "  --rebuild         history: the store made again from the session log\n", false, false, "--serial",
         "give history --rebuild or --serial, not both",
         [](OptionContext& c, const std::string*) { return Set(c.options.rebuild); }},
        // check's stage; record's --as-found below takes a file.
        {"--as-found", "", OptionArgument::None, ANY_COMMAND, "", "", false, true, "", "",
         [](OptionContext& c, const std::string*) {
             // Overwrites without comparing, so of --as-found and --as-left the later one on the
             // command line wins.
             c.options.checkStage = CheckStageChoice::AsFound;
             return true;
         }},
        {"--as-left", "", OptionArgument::None, ANY_COMMAND, "", "", false, true, "", "",
         [](OptionContext& c, const std::string*) {
             // The counterpart of the row above, writing the same field; with neither option the
             // field keeps its starting value, which leaves the stage to be settled elsewhere.
             c.options.checkStage = CheckStageChoice::AsLeft;
             return true;
         }},
        {"--as-found", "", OptionArgument::Value, record, RECORD_REFUSAL, "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Writes a file name and leaves checkStage alone: for record the stages of the checks
             // are taken from the check files.
             return TakeName(c, value, &c.options.asFoundFile, "--as-found needs the calibration file read saved");
         }},
        {"--html", "", OptionArgument::None, record, RECORD_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return Set(c.options.html); }},
        {"--check", "", OptionArgument::Value, record, "--check belongs to record", "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Repeatable like --reference, so it appends to a list. The limit of one check as
             // found and one as left cannot be applied here, since the stage is known only from
             // the file's contents.
             if (value == nullptr || value->empty()) return Refuse(c, "--check needs a check file");
             c.options.checkFiles.push_back(*value);
             return true;
         }},
        {"--job", "", OptionArgument::Value, record, "--job belongs to record", "", true, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The job is kept as the one string typed, colon included; it is not split into its
             // parts here.
             return TakeName(c, value, &c.options.recordJob,
                             "--job needs a job's name (BENCH-3:1042, as history lists it)");
         }},
        {"--output", "-o", OptionArgument::Value, record | check, "-o belongs to record and check", "", true, false, "",
         "",
         [](OptionContext& c, const std::string* value) {
             // A single "-" is not empty and passes as a name; that it stands for standard output
             // has to be recognised by the code that opens the output. The alias -o leads to this
             // same row.
             if (!TakeName(c, value, &c.options.outputFile, "-o needs a file name or - (standard output)"))
                 return false;
             // Lets an output that was asked for be told from one that was not, without comparing
             // outputFile with "".
             c.options.outputGiven = true;
             return true;
         }},
        {"--falling", "", OptionArgument::None, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return TakePlanFlag(c, PLAN_FALLING); }},
        {"--meter", "", OptionArgument::None, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return TakePlanFlag(c, PLAN_METER); }},
        {"--units", "", OptionArgument::None, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string*) { return TakePlanFlag(c, PLAN_SCALE); }},
        {"--points", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The list is written straight into the plan, and a refused one has already replaced
             // the earlier points by then; what counts is the false that comes back. Given makes
             // the message work for a null value too, where it shows ''.
             if (value == nullptr || !ParsePointList(*value, &c.options.checkPlan.points))
                 return Refuse(
                     c, "--points needs test points separated by commas (0,25,50,75,100), not '" + Given(value) + "'");
             // Set only for a list that parsed to its end, so the bit stands for a complete set of
             // points.
             c.options.checkPlanGiven |= PLAN_POINTS;
             return true;
         }},
        {"--tolerance", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Receives the parsed value first, so that a refused percentage never reaches the
             // plan.
             double number = 0.0;
             if (!TakePercentage(c, value, &number)) return false;
             CheckPlan& plan = c.options.checkPlan;
             plan.readingTolerance = number;
             c.options.checkPlanGiven |= PLAN_READING_TOLERANCE;
             // Makes the result independent of the order of the two options. With --tolerance 0.5
             // --current-tolerance 1 the current gets 0.5 here and 1 afterwards; with the order
             // reversed the flag is already set and the 1 is left alone. Either way the reading
             // has 0.5 and the current 1.
             if (!c.currentToleranceGiven) {
                 plan.currentTolerance = number;
                 // The current's bit is set although its own option was not typed, because its
                 // value did change. Otherwise a plan combined with these options could keep an
                 // older current tolerance beside the new one for the reading.
                 c.options.checkPlanGiven |= PLAN_CURRENT_TOLERANCE;
             }
             return true;
         }},
        {"--current-tolerance", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             double number = 0.0;
             if (!TakePercentage(c, value, &number)) return false;
             // Overwrites whatever an earlier --tolerance put here for both quantities.
             c.options.checkPlan.currentTolerance = number;
             c.options.checkPlanGiven |= PLAN_CURRENT_TOLERANCE;
             // Kept in the context because PLAN_CURRENT_TOLERANCE cannot serve for this:
             // --tolerance sets that bit as well, and a second --tolerance would then no longer
             // reach the current.
             c.currentToleranceGiven = true;
             return true;
         }},
        {"--band", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             double number = 0.0;
             if (!TakePercentage(c, value, &number)) return false;
             // A percentage of the span, like the tolerances. It is the width the reading has to
             // stay within for the settling time before a point is taken.
             c.options.checkPlan.settleBand = number;
             c.options.checkPlanGiven |= PLAN_BAND;
             return true;
         }},
        {"--window", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             double number = 0.0;
             if (!TakePercentage(c, value, &number)) return false;
             // Only the window has an upper limit, as a distance beyond the whole span would let
             // every target pass. 100 itself is accepted. The value can be dereferenced in the
             // message, because TakePercentage has already returned false for a null one.
             if (number > 100.0)
                 return Refuse(c, "--window needs a percentage above 0 and at most 100, not '" + *value + "'");
             c.options.checkPlan.window = number;
             c.options.checkPlanGiven |= PLAN_WINDOW;
             return true;
         }},
        {"--settle", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The text may carry its unit, as in 2s or 500ms, and the plan holds milliseconds.
             // The time goes directly into the plan, and its bit is set by the helper.
             return TakeTime(c, value, &c.options.checkPlan.settleMs, PLAN_SETTLE, "2s, 500ms");
         }},
        {"--point-timeout", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // The examples include a bare 90 to show that the unit may be left out.
             return TakeTime(c, value, &c.options.checkPlan.pointTimeoutMs, PLAN_POINT_TIMEOUT, "60s, 90");
         }},
        {"--plan-from", "", OptionArgument::Value, check, CHECK_REFUSAL, "", false, false, "", "",
         [](OptionContext& c, const std::string* value) {
             // Notes the file's name and reads nothing, so --plan-from may stand before or after
             // the options that change its plan: their values and bits are collected independently
             // of it.
             return TakeName(c, value, &c.options.planFrom, "--plan-from needs a check file");
         }},
        // Last of those refused: --points against it is said once every option is where it belongs.
        {"--points-file", "", OptionArgument::Value, check, CHECK_REFUSAL, "", true, false, "--points",
         "give --points or --points-file, not both",
         [](OptionContext& c, const std::string* value) {
             // The conflict with --points is declared in the row's exclusion columns and not
             // tested here, where the other option might not have been read yet.
             return TakeName(c, value, &c.options.pointsFile, "--points-file needs a file name");
         }},
    };
}
