/*
 * Turns the words given to vornel-cli into a CliOptions and an outcome, and builds the help texts
 * from the same command and option tables. ParseCliArgs first walks through the words, handing
 * options to their table rows and collecting the rest as positional words. Then it settles the
 * command, takes out the words that belong to its action, and checks which options may stand
 * together. Those checks depend on the command, its action and the record of options given, so
 * they have to come last. The first refusal ends the parse.
 */
#include "cli/CliArgs.h"

#include <cctype>
#include <cmath>

#include "cli/CliCommandTable.h"
#include "cli/CliOutput.h"
#include "cli/SystemWords.h"
#include "model/text/NumberText.h"

namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a byte above 127 may have as a plain char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The result points into `rows`, so the caller has to keep that vector alive and unchanged while
// it uses the row.
const CliCommandRow* RowOf(const std::vector<CliCommandRow>& rows, CliCommand command) {
    for (const CliCommandRow& row : rows)
        if (row.command == command) return &row;
    return nullptr;
}

// `*command` is written only on a match, so a caller's earlier value survives an unknown word.
bool CommandOf(const std::vector<CliCommandRow>& rows, const std::string& word, CliCommand* command) {
    for (const CliCommandRow& row : rows) {
        if (word == row.word) {
            *command = row.command;
            return true;
        }
    }
    return false;
}

// args[i] follows an option that takes a file or a name as its value.
bool ValueOfOption(const std::vector<CliOptionRow>& options, const std::vector<std::string>& args, size_t i) {
    // The first word has no option before it; without this test `i - 1` would wrap around.
    if (i == 0) return false;
    for (const CliOptionRow& option : options) {
        if (option.namesFile && (args[i - 1] == option.name || (!option.alias.empty() && args[i - 1] == option.alias)))
            return true;
    }
    return false;
}

// `check` is the command: its --as-found is a flag, record's takes a file.
bool CheckCommandGiven(const std::vector<CliOptionRow>& options, const std::vector<std::string>& args) {
    // Runs over the raw words before any option is parsed, since the command may stand after the
    // options whose meaning it changes.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "check" && !ValueOfOption(options, args, i)) return true;
    }
    return false;
}

// With --help: the command it is asked for, "help COMMAND" included; None for the overview.
CliCommand HelpTopic(const std::vector<CliCommandRow>& commands, const std::vector<CliOptionRow>& options,
                     const std::vector<std::string>& args) {
    // The first word that names a command wins, and words that name none are passed over. A file
    // name that happens to equal a command is not mistaken for one when it follows its option.
    for (size_t i = 0; i < args.size(); ++i) {
        CliCommand command = CliCommand::None;
        if (!ValueOfOption(options, args, i) && CommandOf(commands, args[i], &command)) return command;
    }
    return CliCommand::None;
}

// The row of option `name` ("-o" is "--output"); null for an unknown one.
const CliOptionRow* OptionNamed(const std::vector<CliOptionRow>& options, const std::string& name, bool checkCommand) {
    for (const CliOptionRow& option : options) {
        // Lets two rows share a name, one of them for check only. With check given the first match
        // is returned, so the check-only row has to stand before the other one in the table.
        if (option.onlyWithCheck && !checkCommand) continue;
        if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
    }
    return nullptr;
}

bool TakesCommand(const CliOptionRow& option, CliCommand command) {
    // `commands` is a set of bits, one CommandBit for each command that takes the option.
    return (option.commands & CommandBit(command)) != 0;
}

// The first option given to a command that does not take it, or given with one
// it excludes, by the table's order; empty when there is none.
std::string MisplacedOption(const std::vector<CliOptionRow>& options, const std::vector<bool>& given,
                            CliCommand command) {
    // `given` runs parallel to `options`: given[k] says whether row k was used on the command
    // line.
    for (size_t k = 0; k < options.size(); ++k) {
        if (!given[k]) continue;
        const CliOptionRow& option = options[k];
        // A row without a refusal text is not reported here, even when the command does not take
        // the option.
        if (!option.refusal.empty() && !TakesCommand(option, command)) return option.refusal;
        if (option.excludes.empty()) continue;
        // Looks through the whole table, so the order in which the two options were typed does not
        // matter.
        for (size_t other = 0; other < options.size(); ++other)
            if (given[other] && options[other].name == option.excludes) return option.excludesRefusal;
    }
    return std::string();
}

// references' action and the standard's ID, the words after the command,
// taken out of `positional`; false with the refusal in `error`.
bool TakeReferencesAction(std::vector<std::string>& positional, CliOptions* o, std::string* error) {
    // Plain "references" means the list. The word after the action is the ID, so positional[2] is
    // read only once the size is known.
    const std::string action = positional.size() > 1 ? positional[1] : "list";
    if (action == "list") {
        o->referencesAction = ReferencesAction::List;
        if (positional.size() > 2) {
            *error = "unexpected argument '" + positional[2] + "'";
            return false;
        }
    } else if (action == "add" || action == "retire") {
        o->referencesAction = action == "add" ? ReferencesAction::Add : ReferencesAction::Retire;
        if (positional.size() < 3 || positional[2].empty()) {
            *error = "references " + action + " needs the standard's ID";
            return false;
        }
        if (positional.size() > 3) {
            *error = "unexpected argument '" + positional[3] + "'";
            return false;
        }
        // The ID goes into the same field that --reference uses for history and check, replacing
        // what was there.
        o->references = {positional[2]};
    } else {
        *error = "references takes list, add or retire, not '" + action + "'";
        return false;
    }
    // Leaves just the command word. ParseCliArgs compares what remains with the number of files
    // the command takes, and words used up here would be counted as files.
    positional.resize(1);
    return true;
}

// units' verb and the unit's serial number, the words after the command
// (units set SN | units set --type TYPE | units list), taken out of
// `positional`; false with the refusal in `error`.
bool TakeUnitsVerb(std::vector<std::string>& positional, CliOptions* o, std::string* error) {
    // The size is tested first, as positional[1] exists only with two words or more.
    if (positional.size() < 2 || (positional[1] != "set" && positional[1] != "list")) {
        *error = "units needs set or list";
        return false;
    }
    o->unitsVerb = positional[1];
    // Counts the words expected, the command included: "units set SN" has 3, while "units set
    // --type TYPE" and "units list" have 2. It reads `typeGiven`, so the options must have been
    // parsed before. A serial number given together with --type is then one word too many and is
    // refused as unexpected.
    const std::size_t wanted = o->unitsVerb == "set" && !o->typeGiven ? 3 : 2;
    // Two words are certain by now, so this is reached only by a set with neither serial number
    // nor type.
    if (positional.size() < wanted) {
        *error = "units set needs a serial number (or --type TYPE)";
        return false;
    }
    if (positional.size() > wanted) {
        *error = "unexpected argument '" + positional[wanted] + "'";
        return false;
    }
    if (wanted == 3) o->unitSerial = positional[2];
    // An empty argument still counts as a word, so the count above does not catch it.
    if (wanted == 3 && o->unitSerial.empty()) {
        *error = "empty serial number";
        return false;
    }
    positional.resize(1);
    return true;
}

// What the rows cannot say of history's, due's and units' options.
std::string MisplacedHistoryOption(const CliOptions& o) {
    // Each test assumes that the ones before it passed, so the order decides which message a
    // command line with several conflicts gets.
    if (o.driftGiven && (o.rebuild || o.serialGiven)) return "give history --drift alone";
    if (o.push && (o.plant || o.rebuild || o.serialGiven || o.driftGiven || !o.references.empty()))
        return "give history push alone";
    if (o.plant && (o.rebuild || o.driftGiven || !o.references.empty())) return "history --plant takes --serial only";
    // Reads the verb that TakeUnitsVerb stored, which is why that has to run first.
    if (o.formatGiven && o.command == CliCommand::Units && o.unitsVerb != "list")
        return "--format belongs to due and units list";
    const bool unitsSet = o.command == CliCommand::Units && o.unitsVerb == "set";
    // An interval of 0 means that none was given; the tag and the type have flags of their own.
    if ((o.intervalDays > 0 || o.tagGiven || o.typeGiven) && !unitsSet)
        return "--interval, --tag and --type belong to units set";
    if (unitsSet) {
        // "units set --type T --tag X" stops here, before the missing interval is looked at.
        // "units set SN --tag X" passes all three tests, since a single unit needs only one of
        // interval and tag.
        if (o.typeGiven && o.tagGiven) return "a tag is set per unit: give units set SN --tag TAG";
        if (o.typeGiven && o.intervalDays == 0) return "units set --type TYPE needs --interval DAYS";
        if (o.intervalDays == 0 && !o.tagGiven) return "units set needs --interval DAYS or --tag TAG";
    }
    return std::string();
}

// What the table's rows cannot say: options that belong to one action of
// references, or to history and check only with --reference.
std::string MisplacedReferenceOption(const CliOptions& o, const OptionContext& given) {
    const bool references = o.command == CliCommand::References;
    // Speaks only about the references command: list and retire do not take a serial number, add
    // does.
    if (o.serialGiven && references && o.referencesAction != ReferencesAction::Add)
        return "--serial belongs to log, history and references add";
    // These flags come from the parsing context and not from CliOptions; they tell that one of the
    // options was typed, whatever its value.
    if (given.referenceFieldGiven && !(references && o.referencesAction == ReferencesAction::Add))
        return "--kind, --certificate, --due and --uncertainty belong to references add";
    if (given.reasonGiven && !(references && o.referencesAction == ReferencesAction::Retire))
        return "--reason belongs to references retire";
    // The option can be collected more than once, which check may use, but history works on a
    // single standard.
    if (o.command == CliCommand::History && o.references.size() > 1)
        return "history --reference takes one reference standard";
    if (o.command == CliCommand::History && !o.references.empty() && (o.serialGiven || o.rebuild))
        return "give history --reference, --serial or --rebuild, not two of them";
    // --since has no meaning of its own; it is accepted only when a reference standard was named.
    if (!o.since.empty() && o.references.empty()) return "--since belongs to history --reference";
    if (o.allowOverdueReference && o.references.empty())
        return "--allow-overdue-reference belongs to check --reference";
    return std::string();
}

}  // namespace

// Lays the options typed on the command line over a plan from elsewhere. The bits in `given`
// decide, not the values, so an option typed with its default value still replaces the one in
// `base`. With only PLAN_SCALE set, the scale changes and the other fields stay.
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
    // "ms" has to be tried before "s", because "500ms" ends in an s as well. A bare number counts
    // as seconds: "3" and "3s" both give 3000, "500ms" gives 500.
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        scale = 1.0;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    double value = 0.0;
    if (!ParseWholeNumber(number, &value)) return false;
    const double whole = std::round(value * scale);
    // From 1 ms to one hour, judged after rounding. Written as a negated range so that a NaN, for
    // which both comparisons are false, is refused too; the cast to int below depends on this
    // range.
    if (!(whole >= 1.0 && whole <= 3600000.0)) return false;
    *ms = static_cast<int>(whole);
    return true;
}

// Sorts a port argument into one of three kinds. On true exactly one of `number`, `path` and
// `name` is filled; on false all three are empty, so nothing from an earlier call remains.
bool ParsePortArgument(const std::string& text, std::optional<ComNumber>* number, std::string* path,
                       std::string* name) {
    number->reset();
    path->clear();
    name->clear();
    if (text.empty()) return false;
    // A slash or backslash makes it a path before any other rule applies. That is why "/dev/ttyS0"
    // is accepted while the bare "ttyS0" is refused below.
    if (text.find_first_of("/\\") != std::string::npos) {
        *path = text;
        return true;
    }
    const std::string lower = Lower(text);
    if (lower.compare(0, 3, "tty") == 0) return false;
    // Four to seven characters leave room for "com" and one to four digits. Outside that, a word
    // starting with "com", such as "com" alone or "com12345", is refused, and another word is
    // taken as an adapter name unless it contains white space.
    if (lower.size() < 4 || lower.size() > 7 || lower.compare(0, 3, "com") != 0) {
        // udev's by-id names: "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0".
        if (lower.compare(0, 3, "com") == 0 || text.find_first_of(" \t\r\n") != std::string::npos) return false;
        *name = text;
        return true;
    }
    int n = 0;
    // At most four digits get here, so `n` stays below 10000 and cannot overflow.
    for (size_t i = 3; i < lower.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
        n = n * 10 + (lower[i] - '0');
    }
    // A leading zero is refused, so "COM01" is not a second spelling of COM1; COM0 falls under the
    // same test.
    if (lower[3] == '0' || n < 1) return false;
    if (n <= ComNumber::COUNT) {
        *number = ComNumber(n);
        return true;
    }
    // Above the table: only where the system numbers its ports itself (Windows).
    *path = HighComDevice(n);
    // An empty path from HighComDevice counts as a refusal.
    return !path->empty();
}

// Reads an angle in degrees by hand, so the result does not depend on the locale's decimal sign.
// `*tenths` is written only on success.
bool ParseAngleTenths(const std::string& text, uint16_t* tenths) {
    size_t i = 0;
    long whole = 0;
    int digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        whole = whole * 10 + (text[i] - '0');
        // Tested after every digit, so a long row of digits ends here before `whole` can overflow.
        if (whole > 3600) return false;
        ++i;
        ++digits;
    }
    int tenth = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int decimals = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Only the first decimal counts; further ones must be digits but are cut off, not
            // rounded: "225.19" gives 2251.
            if (decimals == 0) tenth = text[i] - '0';
            ++decimals;
            ++i;
        }
        digits += decimals;
    }
    // Something left over, such as a sign, a blank or a unit, is refused. Digits on one side of
    // the point are enough, so ".5" and "5." pass, but "." alone does not.
    if (i != text.size() || digits == 0) return false;
    const long value = whole * 10 + tenth;
    // The largest angle is 359.9, stored as 3599. "360" gives 3600 and is refused, not wrapped to
    // 0.
    if (value > 3599) return false;
    *tenths = static_cast<uint16_t>(value);
    return true;
}

// On Error the reason is in `*error`, and `*o` may be partly filled, so it should be used only for
// the outcome it belongs to. Words are judged from left to right: a bad option before --help is an
// error, while one after it is never reached.
ParseOutcome ParseCliArgs(const std::vector<std::string>& args, CliOptions* o, std::string* error) {
    *o = CliOptions{};
    const std::vector<CliCommandRow> commands = CliCommandRows();
    const std::vector<CliOptionRow> options = CliOptionRows();
    std::vector<bool> given(options.size(), false);
    std::vector<std::string> positional;
    // Needed before the loop, because OptionNamed chooses between rows of the same name by it.
    const bool checkCommand = CheckCommandGiven(options, args);
    OptionContext context{*o, std::string(), std::string()};

    auto fail = [&](const std::string& text) {
        *error = text;
        return ParseOutcome::Error;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o->helpCommand = HelpTopic(commands, options, args);
            return ParseOutcome::Help;
        }
        if (arg == "--version") return ParseOutcome::Version;
        if (arg == "-o") arg = "--output";
        // Whatever does not begin with two dashes is positional, a lone "-" included, which can
        // stand for standard output as a file name. An unknown single-dash word also lands here
        // and is refused later as a command or argument.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            positional.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Split at the first equals sign, so the value may contain more of them. "--name=" gives
        // an empty value, which still counts as given.
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const CliOptionRow* option = OptionNamed(options, arg, checkCommand);
        if (option == nullptr) return fail("unknown option " + arg);
        if (option->argument == OptionArgument::None && hasValue) return fail(arg + " takes no value");
        // The next word is taken whatever it looks like, even when it begins with dashes. Options
        // of other argument kinds get a value only through the equals sign. With no word left, the
        // row's `take` receives null and decides itself.
        if (option->argument == OptionArgument::Value && !hasValue && i + 1 < args.size()) {
            value = args[++i];
            hasValue = true;
        }
        context.name = arg;
        if (!option->take(context, hasValue ? &value : nullptr)) return fail(context.error);
        // `option` points into `options`, so the difference is its row number. The vector must
        // therefore not change during the loop.
        given[static_cast<size_t>(option - options.data())] = true;
    }

    if (positional.empty()) return fail("no command given");
    // Handled before the command table is asked, so "help" needs no row of its own for this.
    if (positional[0] == "help") {
        if (positional.size() > 2) return fail("help takes one command, not '" + positional[2] + "'");
        if (positional.size() == 2 && !CommandOf(commands, positional[1], &o->helpCommand))
            return fail("unknown command '" + positional[1] + "'");
        return ParseOutcome::Help;
    }
    if (!CommandOf(commands, positional[0], &o->command)) return fail("unknown command '" + positional[0] + "'");
    // Both helpers write the refusal into `*error` themselves, so `fail` is not used here.
    if (o->command == CliCommand::References && !TakeReferencesAction(positional, o, error)) return ParseOutcome::Error;
    if (o->command == CliCommand::Units && !TakeUnitsVerb(positional, o, error)) return ParseOutcome::Error;
    // Only the exact pair "history push" is taken as the action; other words after history go on
    // to the count of arguments below.
    if (o->command == CliCommand::History && positional.size() == 2 && positional[1] == "push") {
        o->push = true;
        positional.resize(1);
    }
    // Cannot be null: CommandOf found the command in these same rows.
    const CliCommandRow& command = *RowOf(commands, o->command);
    const std::string& word = command.word;
    const size_t files = static_cast<size_t>(command.files);
    // positional[0] is the command, so the files start at 1. For a command with two files, three
    // words pass, and with four the message names positional[3].
    if (positional.size() - 1 < files) return fail(word + " needs " + (files == 2 ? "two file names" : "a file name"));
    if (positional.size() - 1 > files) return fail("unexpected argument '" + positional[files + 1] + "'");
    if (files >= 1) o->calFile = positional[1];
    if (files >= 2) o->reportFile = positional[2];
    if ((files >= 1 && o->calFile.empty()) || (files >= 2 && o->reportFile.empty())) return fail("empty file name");

    // From the general to the particular: what the table can say comes first, then the rules of
    // references, then those of history and units. The later two read the action and verb stored
    // above.
    const std::string misplaced = MisplacedOption(options, given, o->command);
    if (!misplaced.empty()) return fail(misplaced);
    const std::string reference = MisplacedReferenceOption(*o, context);
    if (!reference.empty()) return fail(reference);
    const std::string history = MisplacedHistoryOption(*o);
    if (!history.empty()) return fail(history);
    if (o->command == CliCommand::Check && o->outputGiven && o->outputFile == "-")
        return fail("check -o needs a file name (standard output carries the point lines)");
    // Must stand before the demand for --as-found, which a record made from a job does not meet.
    // It also returns before a port is asked for.
    if (o->command == CliCommand::Record && !o->recordJob.empty()) {
        if (!o->asFoundFile.empty() || !o->checkFiles.empty())
            return fail("give record --job ID or record --as-found FOUND.cal [--check CHECK.json], not both");
        // Made again from the history: no unit, no port.
        return ParseOutcome::Run;
    }
    if (o->command == CliCommand::Record && o->asFoundFile.empty())
        return fail("record needs --as-found FOUND.cal (the file read saved when the unit came in)");
    // A script may pass the same --port to every command; report, ports and log need no unit.
    if ((CommandBit(o->command) & UNIT_COMMANDS) == 0) return ParseOutcome::Run;
    // The demands of single commands come before the missing port, so the user hears first about
    // what is particular to the command.
    if (o->command == CliCommand::Zero) {
        if (!o->zeroGiven) return fail("zero needs --to 225.0, --to 0fs or --to DEG");
        // A file is of use only when the target is the table's 0% FS position; with an angle given
        // directly it would have no effect.
        if (!o->zeroFile.empty() && o->zeroKind != ZeroTargetKind::ZeroFs)
            return fail("--file is only used with --to 0fs");
    }
    if (o->command == CliCommand::FactoryReset && !o->yes)
        return fail("factory-reset replaces all of the unit's parameters with the factory values; add --yes to do it");
    if (!o->portGiven) return fail(word + " needs --port COMn or --port DEVICE (vornel-cli ports lists them)");
    return ParseOutcome::Run;
}

// One tick is 10 ms, and part of a tick is rounded up so that the wait is not shorter than asked.
// The small subtraction absorbs floating-point error: 0.07 * 100 comes out slightly above 7 and
// would otherwise become 8 ticks. A timeout of 0 still gives one tick.
int TimeoutTicks(const CliOptions& options) {
    const double ticks = std::ceil(options.timeoutSeconds * 100.0 - 1e-9);
    return ticks < 1.0 ? 1 : static_cast<int>(ticks);
}

namespace {

// The help lines of the options of `command` (None: of all), in the table's order.
std::string OptionLines(const std::vector<CliOptionRow>& options, CliCommand command) {
    // CliUsage passes None and gets every option; a command's own help gets those whose bit is
    // set.
    std::string text;
    for (const CliOptionRow& option : options)
        if (command == CliCommand::None || TakesCommand(option, command)) text += option.help;
    return text;
}

// The one place for the exit status texts, shared by the full help and each command's help. An
// unknown status gives an empty string, so a wrong number in a row's list leaves no trace in the
// output.
std::string ExitLine(int status) {
    switch (status) {
        case 0:
            return "  0   done (verify: the unit equals the file)\n";
        case 1:
            return "  1   usage: bad arguments, factory-reset without --yes, write of a file naming\n"
                   "      another unit without --keep-identity or --new-identity, or record --job of a\n"
                   "      job that does not exist or was never recorded\n";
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
                   "      due, units: the calibration history cannot be used; record --job: the\n"
                   "      history keeps no copy of the job's record\n";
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
        case 14:
            return "  14  log --verify: a line of the session log does not follow the one before it\n";
        case 15:
            return "  15  check: a reference standard is not in the register, retired or past its due\n"
                   "      date (without --allow-overdue-reference)\n";
        case 16:
            return "  16  history push, --plant: the history server cannot be used (down, refusing, not\n"
                   "      answering in time); the events wait in the session log for the next push\n";
        case 17:
            return "  17  history push: refused, the session log does not verify or does not follow\n"
                   "      what the server has of the station (the line named)\n";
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
    for (const CliCommandRow& row : CliCommandRows()) commands += row.lines;
    std::string exits;
    // The upper bound is written out here: a new status in ExitLine appears in the full help only
    // when this number is raised as well.
    for (int status = 0; status <= 17; ++status) exits += ExitLine(status);
    return "usage: vornel-cli COMMAND [ARGUMENTS] --port PORT [OPTIONS]\n"
           "Operates a Vornel unit from scripts, on the same link as the calibration window.\n"
           "\n"
           "commands:\n" +
           commands +
           "\n"
           "options:\n" +
           OptionLines(CliOptionRows(), CliCommand::None) +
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
    // Kept in a local variable because `row` points into it; a temporary would be gone before the
    // row is read.
    const std::vector<CliCommandRow> commands = CliCommandRows();
    const CliCommandRow* row = RowOf(commands, command);
    // None, or a command without a row, gets the full help instead.
    if (row == nullptr) return CliUsage();
    const std::vector<CliOptionRow> options = CliOptionRows();
    // Decides only whether the usage line shows --port. The parser accepts a port for the other
    // commands too and does not demand it.
    const bool unit = (CommandBit(command) & UNIT_COMMANDS) != 0;
    std::string text = "usage: vornel-cli " + row->arguments + (unit ? " --port PORT" : "") + " [OPTIONS]\n\n" +
                       row->lines + "\noptions:\n" + OptionLines(options, command) +
                       "  --help            this text\n\n";
    // The conversion to std::string is needed, as two plain character pointers cannot be added.
    if (row->namesFiles) text += std::string(FILES_HELP) + "\n";
    if (row->logged) text += SessionLogHelp() + "\n";
    text += "exit statuses:\n";
    // Lists the statuses in the order the row gives them, limited to those this command can end
    // with according to the table.
    for (int status : row->exits) text += ExitLine(status);
    return text;
}
