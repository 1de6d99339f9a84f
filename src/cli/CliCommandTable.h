#pragma once
// vornel-cli's commands and options as rows: the parser, the usage text and
// each command's help all read these two tables, so that a command or an
// option is described once.
//
// A new command: a CliCommand value, a row in CliCommandRows() (and, when it
// talks to the unit, a row in CliSession's run table, CliRuns.cpp).
// A new option: a row in CliOptionRows(), placed by the order it is refused in
// and listed in (see there), with the function that takes its value.

#include <string>
#include <vector>

#include "cli/CliArgs.h"

// One bit per command, for the sets of commands an option belongs to.
constexpr unsigned CommandBit(CliCommand command) { return 1u << static_cast<unsigned>(command); }

// The commands that talk to the unit: they take --port and its link options.
inline constexpr unsigned UNIT_COMMANDS = CommandBit(CliCommand::Status) | CommandBit(CliCommand::Read) |
                                          CommandBit(CliCommand::Write) | CommandBit(CliCommand::Verify) |
                                          CommandBit(CliCommand::Zero) | CommandBit(CliCommand::FactoryReset) |
                                          CommandBit(CliCommand::Record) | CommandBit(CliCommand::Check);

// One command: its word, its file arguments, the lines the overview shows for
// it, its arguments for its usage line, its exit statuses.
struct CliCommandRow {
    CliCommand command;
    std::string word;
    int files;  // file names after the word
    std::string arguments;
    std::string lines;
    std::vector<int> exits;
    bool namesFiles;  // the paragraph on how files are read and written applies
    bool logged;      // what it does is in the session log: that paragraph applies
};

std::vector<CliCommandRow> CliCommandRows();

// What an option's function is handed: the options parsed so far and where a
// refusal is said.
struct OptionContext {
    CliOptions& options;
    std::string name;  // as given ("--tolerance")
    std::string error;
    bool currentToleranceGiven = false;  // --tolerance sets the current's too, unless this was given
    bool referenceFieldGiven = false;    // references add's --kind, --certificate, --due or --uncertainty
    bool reasonGiven = false;            // references retire's --reason
};

enum class OptionArgument {
    None,     // a flag: "=VALUE" is refused
    Ignored,  // a flag that does not look at an "=VALUE"
    Value,    // the next argument, or "=VALUE"
};

// Takes the option (`value` null: none was given); false with the refusal in context.error.
using TakeOption = bool (*)(OptionContext& context, const std::string* value);

struct CliOptionRow {
    std::string name;   // "--port"
    std::string alias;  // "-o" for "--output"; may be empty
    OptionArgument argument;
    // The commands it belongs to. With a refusal, it is refused for any other
    // command; without, every command takes it (a script may pass the same
    // --port to all) and only the help of these lists it.
    unsigned commands;
    std::string refusal;
    std::string help;      // its lines under "options:"; empty: the command's lines describe it
    bool namesFile;        // its value is a file or a name, never the command word
    bool onlyWithCheck;    // known only when the command is check (check's --as-found is a flag)
    std::string excludes;  // another option it cannot be given with, and what is then said
    std::string excludesRefusal;
    TakeOption take;
};

// In this order options are refused (the first given to a command that does
// not take it is named) and listed in the help.
std::vector<CliOptionRow> CliOptionRows();
