#pragma once
// The plant's history server as the plant store sees it: one connection to a
// PostgreSQL database, statements with parameters, rows of text. The libpq
// behind it (files/PgDatabase.cpp) is included nowhere else. Every wait is
// bounded: connecting, and each statement, give up after their time-outs and
// say so, so that a server that hangs never holds the caller.

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class PlantFault {
    None,
    Unreachable,  // no server answers there (down, wrong host or port)
    Refused,      // the server refused the connection (password, user, database)
    TimedOut,     // no answer within the time-out (a server that hangs)
    Lost,         // the connection broke (the server went away mid-push)
    Rejected,     // the server refused a statement of ours (an event that does not follow)
    Newer,        // the server's schema is a later program's
    Interrupted,  // a push stopped between its batches (a signal)
    Failed,       // anything else
};

struct PlantTimeouts {
    int connectSeconds = 5;   // libpq's connect_timeout, and our own bound on connecting
    int statementMs = 10000;  // the server's statement_timeout, and our own bound on each answer
};

// One parameter of a statement; `bytes` sends it as binary (a bytea's exact bytes).
struct PlantParam {
    std::optional<std::string> value;  // none: NULL
    bool bytes = false;
};

// One row of an answer: each column's text (a bytea's bytes), none for NULL.
using PlantRow = std::vector<std::optional<std::string>>;

class PlantDatabase {
public:
    virtual ~PlantDatabase() = default;
    // Connects (again, when the connection was lost). False with Fault() and Message().
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // Runs one statement. False with Fault() and Message(); a statement the
    // server refused gives Rejected and its own SQLSTATE in ServerCode().
    virtual bool Exec(const std::string& sql, const std::vector<PlantParam>& params,
                      std::vector<PlantRow>* rows = nullptr) = 0;
    virtual PlantFault Fault() const = 0;
    virtual const std::string& Message() const = 0;
    virtual const std::string& ServerCode() const = 0;
    // The connection as messages name it: host, port, database and user, never a password.
    virtual const std::string& Name() const = 0;
};

// A PostgreSQL connection for the libpq connection string `conninfo` (URI or
// key=value). Nothing is connected before Connect().
std::unique_ptr<PlantDatabase> MakePlantDatabase(const std::string& conninfo, PlantTimeouts timeouts = {});

// The connection string as messages may show it: its host, port, dbname and
// user, without a password. `hasPassword` tells whether it held one. False when
// libpq cannot read it, with its reason in `error`.
bool DescribeConnection(const std::string& conninfo, std::string* name, bool* hasPassword, std::string* error);
