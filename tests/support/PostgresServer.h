#pragma once
// A throw-away PostgreSQL server for one test suite: a cluster made by initdb
// in a private folder, run by an unprivileged user (nobody, when the tests run
// as root: initdb refuses root), on a free loopback port. Connections over
// TCP need the password (scram-sha-256) of the user "vornel", which Password()
// gives and PasswordFile() holds in libpq's .pgpass form. The test command
// installs Debian's postgresql (scripts/install-missing.sh): nothing skips.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchFolder.h"

inline constexpr char POSTGRES_BIN[] = "/usr/lib/postgresql/15/bin/";

// A loopback port no one listens on now.
inline int FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

class PostgresServer {
public:
    PostgresServer() {
        namespace fs = std::filesystem;
        m_port = FreeLoopbackPort();
        m_cluster = m_dir.File("cluster");
        fs::create_directories(m_cluster);
        m_dir.Write("pw", std::string(PASSWORD) + "\n");
        // Any port: relays to the server (tests/support/TcpPeers.h) listen on others.
        m_dir.Write("pgpass", std::string("127.0.0.1:*:*:vornel:") + PASSWORD + "\n");
        fs::permissions(m_dir.File("pgpass"), fs::perms::owner_read | fs::perms::owner_write);
        const bool root = ::geteuid() == 0;
        if (root) {
            // The folder above must let nobody pass, the cluster's be nobody's.
            fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            Shell("chown -R nobody " + m_cluster + " " + m_dir.File("pw"));
        }
        m_as = root ? "runuser -u nobody -- " : "";
        m_ok = Shell(m_as + POSTGRES_BIN + "initdb -D " + m_cluster + "/data -U vornel -E UTF8 --no-sync " +
                     "--auth-local=trust --auth-host=scram-sha-256 --pwfile=" + m_dir.File("pw") + " >" +
                     m_dir.File("initdb.log") + " 2>&1") &&
               Start();
    }
    ~PostgresServer() { Stop(); }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Ok() const { return m_ok; }
    int Port() const { return m_port; }
    static const char* Password() { return PASSWORD; }
    std::string PasswordFile() const { return m_dir.File("pgpass"); }
    // A connection string without the password (libpq takes it from PasswordFile()).
    std::string Conninfo(const std::string& database) const {
        return "host=127.0.0.1 port=" + std::to_string(m_port) + " user=vornel dbname=" + database;
    }
    // Makes an empty database; false when psql fails.
    bool CreateDatabase(const std::string& name) const { return Psql("postgres", "CREATE DATABASE " + name); }
    // Runs one SQL statement as the superuser over the cluster's socket.
    bool Psql(const std::string& database, const std::string& sql, std::string* out = nullptr) const {
        const std::string file = m_dir.File("psql.out");
        const bool ok = Shell(m_as + POSTGRES_BIN + "psql -X -q -A -t -h " + m_cluster + " -p " +
                              std::to_string(m_port) + " -U vornel -d " + database + " -v ON_ERROR_STOP=1 -c \"" + sql +
                              "\" >" + file + " 2>&1");
        if (out != nullptr) {
            std::ifstream in(file);
            out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return ok;
    }
    bool Start() {
        return Shell(m_as + POSTGRES_BIN + "pg_ctl -D " + m_cluster + "/data -o \"-c listen_addresses=127.0.0.1 -p " +
                     std::to_string(m_port) + " -k " + m_cluster + " -c fsync=off\" -l " + m_cluster +
                     "/log -w start >/dev/null 2>&1");
    }
    void Stop() {
        if (m_ok) Shell(m_as + POSTGRES_BIN + "pg_ctl -D " + m_cluster + "/data -m fast -w stop >/dev/null 2>&1");
    }

private:
    static constexpr char PASSWORD[] = "s3cret-Plant";
    static bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

    ScratchFolder m_dir;
    std::string m_cluster;
    std::string m_as;
    int m_port = 0;
    bool m_ok = false;
};
