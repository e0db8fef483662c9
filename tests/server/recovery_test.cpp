// A database that goes away under the server: a killed backend, a PostgreSQL restarted under
// load, a store that cannot write. Calls that wrote nothing run again on a new connection; the
// others answer "O banco de dados não está disponível." (503), never a 500, and /health tells.

#include "server_test_support.h"

#include "rpc/errors.h"
#include "server/demo_data.h"
#include "server/disk_full.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace server {
namespace {

using testing::kDemoOperator;
using testing::kDemoPassword;

/// Kills the backend serving the store's connection on the calling thread, from another one.
void killBackendOf(Store& store, const DatabaseUrl& url) {
    const auto pid = store.scalar("SELECT pg_backend_pid()")->toInteger();
    Store admin(url);
    admin.scalar("SELECT pg_terminate_backend(:PID)", {{"PID", data::Value(pid)}});
}

class ReconnectTest : public testing::EngineTest {
protected:
    testing::Content content() const override { return testing::Content::Schema; }
    std::int64_t departments() { return store().scalar("SELECT COUNT(*) FROM DEPARTAMENTO")->toInteger(); }
    void addDepartment(const std::string& code) {
        store().execCount("INSERT INTO DEPARTAMENTO (CDDEPTO, NMDEPTO) VALUES (:C, 'D')", {{"C", data::Value(code)}});
    }
};

class PostgresReconnectTest : public ReconnectTest {};

TEST_P(PostgresReconnectTest, ACallThatWroteNothingRunsAgainOnANewConnection) {
    store().scalar("SELECT 1");
    killBackendOf(store(), database().url());
    std::vector<std::string> losses;
    std::int64_t found = -1;
    store().reconnectingOnce([&] { found = departments(); }, [&](const std::string& details) { losses.push_back(details); });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(losses.size(), 1u);

    // Lost inside a transaction before its commit: nothing stayed, so it runs again, whole.
    int runs = 0;
    store().reconnectingOnce([&] {
        Transaction transaction(store());
        addDepartment("001");
        if (++runs == 1) killBackendOf(store(), database().url());
        addDepartment("002");
        transaction.commit();
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(departments(), 2);
}

TEST_P(PostgresReconnectTest, ACallThatCommittedIsNotRunTwice) {
    int runs = 0;
    try {
        store().reconnectingOnce([&] {
            ++runs;
            Transaction transaction(store());
            addDepartment("003");
            transaction.commit();
            killBackendOf(store(), database().url());
            departments();
        });
        FAIL() << "no error";
    } catch (const rpc::UnavailableError& error) {
        EXPECT_STREQ(error.what(), "O banco de dados não está disponível.");
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(departments(), 1);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, PostgresReconnectTest, ::testing::Values(Engine::Postgres), testing::engineName);

/// A PostgreSQL cluster of the test's own, started with the suite's fixture script, so that it
/// can be restarted without disturbing the other tests.
class PrivateCluster {
public:
    PrivateCluster() {
        if (!run("start")) throw std::runtime_error("PostgreSQL de teste não iniciou");
        std::ifstream file(state_.filePath("url").toStdString());
        std::string url;
        std::getline(file, url);
        admin_ = DatabaseUrl::parse(url);
    }
    ~PrivateCluster() { run("stop"); }
    bool restart() { return run("restart"); }
    /// A database of the cluster with the schema and the demo data.
    DatabaseUrl demoDatabase() {
        Store(admin_).execScript("CREATE DATABASE encomenda");
        DatabaseUrl url = admin_;
        url.database = "encomenda";
        Store store(url);
        store.migrate();
        loadDemoData(store);
        return url;
    }

private:
    QTemporaryDir state_;
    DatabaseUrl admin_;
    bool run(const char* action) {
        QProcess script;
        script.start(QString::fromUtf8(ENCOMENDA_PG_FIXTURE), {action, state_.path()});
        return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }
};

TEST(PostgresRestart, CallsGoOnAfterARestartUnderLoadWithoutA500) {
    PrivateCluster cluster;
    ApplicationServer::Options options;
    options.database = cluster.demoDatabase();
    options.rpc.threadCount = 6;
    std::atomic<int> warnings{0};
    options.log = [&](rpc::LogLevel level, const std::string&) {
        if (level == rpc::LogLevel::Warning) ++warnings;
    };
    const auto started = std::chrono::steady_clock::now();
    std::optional<ApplicationServer> running(std::move(options));
    ApplicationServer& server = *running;
    const int port = server.start("127.0.0.1", 0);
    const auto client = [port] { return rpc::RpcClient("127.0.0.1", port); };
    std::string token;
    {
        auto login = client();
        token = login.call("suite", "Login", {kDemoOperator, kDemoPassword}).check().member("token")->asText();
    }

    enum class Phase { Before, During, After };
    std::atomic<Phase> phase{Phase::Before};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::map<std::pair<Phase, int>, int> outcomes;  ///< (phase, status) -> calls
    std::vector<std::string> unexpected;
    std::atomic<int> callsBefore{0};
    std::vector<std::thread> clerks;
    for (int t = 0; t < 8; ++t)
        clerks.emplace_back([&, t] {
            auto c = client();
            c.setToken(token);
            while (!done) {
                const Phase now = phase;
                const rpc::Answer answer = t % 2 ? c.call("ORE00200.rdmEncomenda", "GetPrxEncomenda", {"0001", "0001"})
                                                 : c.call("ORE00200.rdmEncomenda", "GetTipoRece", {""});
                const std::lock_guard lock(mutex);
                ++outcomes[{now, answer.httpStatus}];
                if (now == Phase::Before) ++callsBefore;
                if (!answer.ok() && *answer.error != "O banco de dados não está disponível.")
                    unexpected.push_back(*answer.error);
            }
        });
    // Every worker has its connection before the restart.
    while (callsBefore < 200) std::this_thread::yield();
    phase = Phase::During;
    ASSERT_TRUE(cluster.restart());
    phase = Phase::After;
    // Right after the restart every login gets in (the probe saw 59 of 100 fail).
    int logins = 0;
    for (int i = 0; i < 20; ++i) logins += client().call("suite", "Login", {kDemoOperator, kDemoPassword}).ok() ? 1 : 0;
    done = true;
    for (auto& clerk : clerks) clerk.join();

    EXPECT_EQ(logins, 20);
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    for (const auto& [key, calls] : outcomes) {
        const auto& [when, status] = key;
        EXPECT_NE(status, 500) << calls << " calls";
        if (when != Phase::During) {
            EXPECT_EQ(status, 200) << calls << " calls";
        }
    }
    EXPECT_GT((outcomes[{Phase::After, 200}]), 0);
    httplib::Client health("127.0.0.1", port);
    EXPECT_EQ(health.Get("/health")->status, 200);
    // Every call during the outage met it: the log says so once a second, with a count (a
    // 5.4 s outage wrote 134,548 lines), and once more when the server stops.
    running.reset();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    EXPECT_LE(warnings.load(), seconds.count() + 2);
}

/// A small file system of its own, to fill up (mounting needs the right to; without it the
/// test says so and is skipped).
class SmallDisk {
public:
    SmallDisk() : mounted_(::mount("tmpfs", dir_.path().toUtf8().constData(), "tmpfs", 0, "size=8m") == 0) {}
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().toUtf8().constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path(const char* name) const { return dir_.filePath(name); }
    /// Takes every free byte.
    void fill() {
        const int fd = ::open(path("filler").toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(64 << 10, 'x');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        // What is left is less than a block: take it a byte at a time.
        while (::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
    }
    /// Gives back that many bytes of what fill() took.
    void leaveRoom(qint64 bytes) {
        QFile filler(path("filler"));
        filler.resize(filler.size() - bytes);
    }
    void free() { QFile::remove(path("filler")); }

private:
    QTemporaryDir dir_;
    bool mounted_;
};

int healthOf(int port) {
    httplib::Client health("127.0.0.1", port);
    const auto answer = health.Get("/health");
    return answer ? answer->status : 0;
}

TEST(StoreThatCannotWrite, HealthReportsAFullDiskUnderSQLite) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    ApplicationServer::Options options;
    options.database = DatabaseUrl::parse("sqlite:" + disk.path("orders.sqlite").toStdString());
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer server(std::move(options));
    loadDemoData(server.store());
    // The write-ahead log emptied, as after a quiet night: the next write has to grow it.
    server.store().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    const int port = server.start("127.0.0.1", 0);
    EXPECT_EQ(healthOf(port), 200);
    disk.fill();
    EXPECT_EQ(healthOf(port), 503);
    EXPECT_EQ(healthOf(port), 503);  // every check writes, however soon after the last
    disk.free();
    EXPECT_EQ(healthOf(port), 200);
}

TEST(StoreThatCannotWrite, AFullDiskAnswers503SayingSoAndHealthFailsFromTheFirstRefusal) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    ApplicationServer::Options options;
    options.database = DatabaseUrl::parse("sqlite:" + disk.path("orders.sqlite").toStdString());
    options.log = [](rpc::LogLevel, const std::string&) {};
    ApplicationServer server(std::move(options));
    loadDemoData(server.store());
    const int port = server.start("127.0.0.1", 0);
    rpc::RpcClient clerk("127.0.0.1", port);
    clerk.setToken(clerk.call("suite", "Login", {kDemoOperator, kDemoPassword}).check().member("token")->asText());
    const std::string model = "<p>" + std::string(256 << 10, 'x') + "</p>";
    const auto save = [&] { return clerk.call("suite", "SaveReportModel", {"ORE002", model}); };

    const auto expectDiskFull = [](const rpc::Answer& refused) {
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.httpStatus, 503);
        EXPECT_EQ(*refused.error, kDiskFull);
    };
    // No room at all, and a write-ahead log that has to grow: a login writes its session.
    server.store().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    disk.fill();
    expectDiskFull(rpc::RpcClient("127.0.0.1", port).call("suite", "Login", {kDemoOperator, kDemoPassword}));
    // Room for the health check's one-row write, not for the model: the check alone would pass.
    disk.leaveRoom(64 << 10);
    expectDiskFull(save());
    EXPECT_EQ(healthOf(port), 503);
    disk.free();
    EXPECT_TRUE(save().ok());
    EXPECT_EQ(healthOf(port), 200);
}

class ReadOnlyStore : public testing::ServerTest {};

TEST_P(ReadOnlyStore, HealthReportsADatabaseThatRefusesWrites) {
    EXPECT_EQ(healthOf(port()), 200);
    // Sessions of the database opened from now on are read only, and the server's are ended:
    // it connects again, reads go on and every write fails.
    const std::string name = database().url().database;
    store().execScript("ALTER DATABASE " + name + " SET default_transaction_read_only = on");
    store().select("SELECT pg_terminate_backend(pid) AS ENDED FROM pg_stat_activity WHERE datname = :NAME"
                   " AND pid <> pg_backend_pid()",
                   {{"NAME", data::Value(name)}}, {data::textField("ENDED", 5)});
    EXPECT_EQ(healthOf(port()), 503);
    EXPECT_TRUE(client().call("ORE00200.rdmEncomenda", "GetTipoRece", {""}).ok());
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ReadOnlyStore, ::testing::Values(Engine::Postgres), testing::engineName);

}  // namespace
}  // namespace server
