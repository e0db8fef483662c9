#pragma once
// The large branch every scale benchmark runs on, in a database of its own: the schema and the
// demo data as `encomenda-server --init-demo` leaves them, then branch 0009 with
// ENCOMENDA_BENCH_ORDERS orders (default 100,000) of ten items each, 30 % pending, and branch
// 0008 left empty for the floors' raw inserts. Both branches get branch 0001's set-up
// (parameters, companies, departments, costs, print locations), so an order of theirs can be
// saved and closed. A PostgreSQL database lives in a cluster of its own (bench_postgres.sh),
// durable as in production, stopped and removed with the object.
//
// Everything reaches the database through the engine's own client library or tool and the
// server through its process, never through the server's code.

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace bench_support {

enum class Engine { Sqlite, Postgres };

/// "SQLite" or "PostgreSQL", as benchmark names spell it.
std::string engineName(Engine engine);

/// ENCOMENDA_BENCH_ORDERS, default 100000.
int orderCount();

inline constexpr const char* kBranch = "0009";     ///< the generated orders
inline constexpr const char* kRawBranch = "0008";  ///< the floors' inserts
inline constexpr const char* kOperator = "000000000001";
inline constexpr const char* kPassword = "ENCOMENDA";

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration duration);

class LargeBranch {
public:
    explicit LargeBranch(Engine engine);
    ~LargeBranch();
    LargeBranch(const LargeBranch&) = delete;
    LargeBranch& operator=(const LargeBranch&) = delete;

    Engine engine() const { return engine_; }
    /// The server's --db argument.
    const std::string& url() const { return url_; }
    /// The SQLite file (SQLite only).
    const std::string& sqlitePath() const { return sqlitePath_; }
    /// A folder for scripts and outputs, removed with the object.
    std::string scratchPath(const std::string& name) const;

    /// Starts an `encomenda-server` process on a free loopback port and waits until it answers
    /// /health; gives the port.
    int startServer();
    qint64 serverPid() const { return server_.processId(); }

private:
    Engine engine_;
    QTemporaryDir dir_;
    std::string url_, sqlitePath_, clusterDir_;
    QProcess server_;

    void initDemo();
    void generate();
};

}  // namespace bench_support
