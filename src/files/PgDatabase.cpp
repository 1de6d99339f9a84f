// The plant's history server over libpq, driven without blocking: connecting
// and every answer are awaited with poll() up to a deadline of our own, so a
// peer that accepts and never answers is given up on time (libpq's own
// connect_timeout does not bound an answer that never comes).
#include <libpq-fe.h>

#include <chrono>
#include <cstring>

#include "files/PlantDatabase.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace {

// The type number PostgreSQL assigns to its built-in bytea; Take uses it to recognise columns that
// need hex decoding.
constexpr unsigned BYTEA_OID = 17;

using Clock = std::chrono::steady_clock;

// Waits until the socket can be read (or written) or the deadline passes.
bool WaitFor(int socket, bool write, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Less than a millisecond left rounds down to 0 and counts as passed. Stopping here also keeps
    // a negative timeout from poll, which would wait without limit.
    if (left <= 0) return false;
#ifdef _WIN32
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(socket);
    p.events = write ? POLLWRNORM : POLLRDNORM;
    return WSAPoll(&p, 1, static_cast<INT>(left)) > 0;
#else
    pollfd p{};
    p.fd = socket;
    p.events = write ? POLLOUT : POLLIN;
    // An error or hang-up on the socket also counts as ready; the libpq call that follows then
    // finds out what happened.
    return poll(&p, 1, static_cast<int>(left)) > 0;
#endif
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Other characters count as 0, so the caller must pass hex digits.
    return 0;
}

// A bytea in the server's hex output ("\x6869") as its bytes.
std::string BytesOfHex(const char* text, int length) {
    std::string bytes;
    // Text without the \x prefix is returned as it stands.
    if (length < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, static_cast<std::size_t>(length));
    bytes.reserve(static_cast<std::size_t>(length / 2));
    // Starts after the prefix and takes two digits a byte: 68 gives 6 * 16 + 8 = 104, the letter
    // h.
    for (int i = 2; i + 1 < length; i += 2)
        bytes.push_back(static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    return bytes;
}

// Messages from libpq end in a newline, which would show in the text given to the user.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Owns at most one connection and opens it when first needed. A failure goes through Fail, which
// records its kind and message and, unless the server merely rejected the statement, closes the
// connection so that the next Exec connects again. Fault and Message are meaningful after a call
// that returned false.
class PgDatabase final : public PlantDatabase {
public:
    // Does not connect; the string is parsed just for a name that can be shown and for the
    // password to mask. An unreadable string gets a fixed name here and fails later in Connect.
    PgDatabase(std::string conninfo, PlantTimeouts timeouts) : m_conninfo(std::move(conninfo)), m_timeouts(timeouts) {
        bool hasPassword = false;
        std::string error;
        if (!DescribeConnection(m_conninfo, &m_name, &hasPassword, &error))
            m_name = "(an unreadable connection string)";
        if (hasPassword) m_password = PasswordOf(m_conninfo);
    }
    ~PgDatabase() override { Disconnect(); }

    bool Connect() override {
        Disconnect();
        m_fault = PlantFault::None;
        const std::string timeout = std::to_string(m_timeouts.connectSeconds);
        // The order matters: libpq expands the connection string given as dbname, and keywords
        // after it override the same ones inside it. So the timeout, name and encoding set here
        // win.
        const char* keys[] = {"dbname", "connect_timeout", "application_name", "client_encoding", nullptr};
        const char* values[] = {m_conninfo.c_str(), timeout.c_str(), "vornel", "UTF8", nullptr};
        m_conn = PQconnectStartParams(keys, values, 1);
        if (m_conn == nullptr) return Fail(PlantFault::Failed, "out of memory");
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_timeouts.connectSeconds);
        // libpq asks that a new connection be treated as if the last poll had wanted to write.
        PostgresPollingStatusType state = PGRES_POLLING_WRITING;
        while (state != PGRES_POLLING_OK) {
            // The status test also catches an attempt that failed at the start, before the first
            // poll.
            if (state == PGRES_POLLING_FAILED || PQstatus(m_conn) == CONNECTION_BAD) return ConnectFailed();
            // The socket is fetched anew each round because libpq may change it while connecting,
            // for instance when trying another address.
            if (!WaitFor(PQsocket(m_conn), state == PGRES_POLLING_WRITING, deadline))
                return Fail(PlantFault::TimedOut, "no answer within " + timeout + " s (the server does not answer)");
            state = PQconnectPoll(m_conn);
        }
        // From here on sending no longer blocks, so Exec must push out the remaining data with
        // PQflush.
        PQsetnonblocking(m_conn, 1);
        // The server's notices ("already exists, skipping") are not the user's business.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        // Uses Exec on the connection just made, so Exec does not call Connect again. The server
        // thereby limits the statements itself, and Connect succeeds only if this setting does.
        return Exec("SET statement_timeout = " + std::to_string(m_timeouts.statementMs), {}, nullptr);
    }

    void Disconnect() override {
        if (m_conn != nullptr) PQfinish(m_conn);
        // Cleared so that a second call does nothing and Exec knows it has to connect.
        m_conn = nullptr;
    }

    // Sends one statement and collects its results under one deadline, first writing, then
    // reading. False leaves the reason in Fault, Message and, where the server gave one,
    // ServerCode.
    bool Exec(const std::string& sql, const std::vector<PlantParam>& params, std::vector<PlantRow>* rows) override {
        m_serverCode.clear();
        if (rows != nullptr) rows->clear();
        if (m_conn == nullptr && !Connect()) return false;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const PlantParam& p : params) {
            // A null pointer is SQL NULL. The pointers lead into the caller's parameters, which
            // need to live only until the send call has copied them.
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
            // For text parameters libpq ignores the length and reads up to the zero byte; the
            // length counts only for binary ones.
            formats.push_back(p.bytes ? 1 : 0);
        }
        // With no types given the server infers them. The final 0 asks for results as text, which
        // is why Take has to decode bytea.
        if (PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), 0) == 0)
            return Broken();
        // Two seconds beyond the server's own limit, so that its timeout error normally arrives
        // before we give up. With 30000 ms we wait 32 s, and the message says 32.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeouts.statementMs + 2000);
        const std::string waited = std::to_string((m_timeouts.statementMs + 2000) / 1000);
        // PQflush gives 1 while data is still unsent, 0 when all is out and -1 on failure.
        for (int flushed = PQflush(m_conn); flushed != 0; flushed = PQflush(m_conn)) {
            if (flushed < 0) return Broken();
            if (!WaitFor(PQsocket(m_conn), true, deadline)) return HungUp(waited);
        }
        bool ok = true;
        while (true) {
            // PQgetResult would block while libpq is still busy, so input is consumed under the
            // deadline until a result is ready.
            while (PQisBusy(m_conn) != 0) {
                if (!WaitFor(PQsocket(m_conn), false, deadline)) return HungUp(waited);
                if (PQconsumeInput(m_conn) == 0) return Broken();
            }
            PGresult* result = PQgetResult(m_conn);
            // Results must be fetched until null comes, even after an error; otherwise libpq
            // refuses the next statement on this connection.
            if (result == nullptr) break;
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_TUPLES_OK && rows != nullptr) Take(result, *rows);
            // The first failure is the one reported; later results are merely drained.
            if (ok && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                ok = false;
                const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
                m_serverCode = code != nullptr ? code : "";
                const char* text = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
                std::string message = text != nullptr ? text : Trimmed(PQerrorMessage(m_conn));
                PlantFault fault = PlantFault::Rejected;
                // The code for a cancelled query, which is what statement_timeout produces.
                if (m_serverCode == "57014") fault = PlantFault::TimedOut;
                // Class 08 covers connection errors, and codes starting with 57P tell of a server
                // shutting down or not accepting connections. Both mean this connection is of no
                // further use.
                if (PQstatus(m_conn) == CONNECTION_BAD || m_serverCode.rfind("08", 0) == 0 ||
                    m_serverCode.rfind("57P", 0) == 0)
                    fault = PlantFault::Lost;
                Fail(fault, message);
            }
            // A result outlives its connection, so this holds even if Fail has just closed it.
            // PQgetResult then returns null for the missing connection and the loop ends.
            PQclear(result);
        }
        // The results can all be good and the connection still be lost by the end.
        if (ok && PQstatus(m_conn) == CONNECTION_BAD) return Broken();
        return ok;
    }

    PlantFault Fault() const override { return m_fault; }
    const std::string& Message() const override { return m_message; }
    const std::string& ServerCode() const override { return m_serverCode; }
    const std::string& Name() const override { return m_name; }

private:
    static std::string PasswordOf(const std::string& conninfo) {
        std::string password;
        PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
        // The option array ends with a null keyword; a string that can't be parsed gives a null
        // array and so an empty password.
        for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o)
            if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr) password = o->val;
        PQconninfoFree(options);
        return password;
    }

    static void Take(PGresult* result, std::vector<PlantRow>& rows) {
        const int columns = PQnfields(result);
        for (int r = 0; r < PQntuples(result); ++r) {
            PlantRow row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                // Tested first because PQgetvalue returns an empty string for NULL, which would
                // make the two look alike.
                if (PQgetisnull(result, r, c) != 0) {
                    row.emplace_back();
                    continue;
                }
                const char* text = PQgetvalue(result, r, c);
                const int length = PQgetlength(result, r, c);
                row.emplace_back(PQftype(result, c) == BYTEA_OID ? BytesOfHex(text, length)
                                                                 : std::string(text, static_cast<std::size_t>(length)));
            }
            rows.push_back(std::move(row));
        }
    }

    bool ConnectFailed() {
        // Copied now, because Fail closes the connection that owns libpq's message.
        const std::string message = Trimmed(PQerrorMessage(m_conn));
        // A failed connection attempt has no result with an SQLSTATE to read, so the wording
        // decides. A refusal is tested first and wins over a timeout.
        const bool refused = message.find("password") != std::string::npos ||
                             message.find("authentication") != std::string::npos ||
                             message.find("does not exist") != std::string::npos ||
                             message.find("no pg_hba.conf entry") != std::string::npos ||
                             message.find("permission denied") != std::string::npos;
        const bool timedOut = message.find("timeout expired") != std::string::npos;
        return Fail(refused ? PlantFault::Refused : timedOut ? PlantFault::TimedOut : PlantFault::Unreachable, message);
    }

    bool Broken() { return Fail(PlantFault::Lost, Trimmed(PQerrorMessage(m_conn))); }

    bool HungUp(const std::string& seconds) {
        return Fail(PlantFault::TimedOut, "no answer within " + seconds + " s (the server does not answer)");
    }

    // Always returns false, so callers can return its result directly. The message comes by value:
    // it can be masked here and survives the closing of the connection it came from. The search
    // resumes after the five asterisks, so a password made of asterisks can't loop forever.
    bool Fail(PlantFault fault, std::string message) {
        m_fault = fault;
        // libpq never names the password; a server's message might quote the connection string.
        if (!m_password.empty())
            for (std::size_t at = message.find(m_password); at != std::string::npos;
                 at = message.find(m_password, at + 5))
                message.replace(at, m_password.size(), "*****");
        m_message = message.empty() ? "the connection failed" : message;
        // A connection in an unknown state is not used again: the next statement connects anew.
        if (fault != PlantFault::Rejected) Disconnect();
        return false;
    }

    std::string m_conninfo;
    PlantTimeouts m_timeouts;
    std::string m_name;
    // Kept for masking messages in Fail; empty when the connection string holds none.
    std::string m_password;
    // Null when not connected; Disconnect releases it.
    PGconn* m_conn = nullptr;
    PlantFault m_fault = PlantFault::None;
    std::string m_message;
    // The SQLSTATE of the last statement's first failure. Exec clears it at the start, so it stays
    // empty when the failure did not come from a server result.
    std::string m_serverCode;
};

}  // namespace

std::unique_ptr<PlantDatabase> MakePlantDatabase(const std::string& conninfo, PlantTimeouts timeouts) {
    // No connection is made yet; the first Connect or Exec does that.
    return std::make_unique<PgDatabase>(conninfo, timeouts);
}

// The name and password flag must not be null and are set on success only; the error must not be
// null either and is set on failure only.
bool DescribeConnection(const std::string& conninfo, std::string* name, bool* hasPassword, std::string* error) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &parseError);
    if (options == nullptr) {
        *error = parseError != nullptr ? Trimmed(parseError) : "it cannot be read";
        PQfreemem(parseError);
        return false;
    }
    name->clear();
    *hasPassword = false;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        // Options the string does not mention have no value here and are left out of the name.
        if (o->val == nullptr || *o->val == '\0') continue;
        const std::string key = o->keyword;
        if (key == "password") *hasPassword = true;
        // Only these keys reach the name, so the password can't. "host=db1 port=5432 password=x"
        // gives "host=db1 port=5432" and sets the flag. The order is that of libpq's option list,
        // not of the string.
        if (key == "host" || key == "hostaddr" || key == "port" || key == "dbname" || key == "user")
            *name += (name->empty() ? "" : " ") + key + "=" + o->val;
    }
    PQconninfoFree(options);
    if (name->empty()) *name = "the default server";
    return true;
}
