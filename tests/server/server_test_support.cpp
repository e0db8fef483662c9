/*
 * Provides each test with a private database and, for ServerTest, a running server with a
 * logged-in session. TestDatabase copies a prepared template instead of migrating again: a file
 * copy on SQLite, CREATE DATABASE ... TEMPLATE on PostgreSQL. Templates are built on first need
 * and appear under their final name only when complete, so processes running side by side can
 * share them. PostgreSQL administration goes through one store per process, used under its mutex.
 * Teardown runs in reverse: clients, server, store, then the database itself.
 */
#include "server_test_support.h"

#include "server/demo_data.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace server::testing {
namespace {

// Each test runs in a process of its own (ctest runs every discovered test alone), so building
// the migrated demo database once per process would dominate the run. A template is therefore
// built once per test program, day and content, and shared by its processes: a file in the
// build's cache folder (SQLite) or a template database in the test cluster (PostgreSQL).

std::string templateKey(Engine engine, Content content) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Path, modification time and size change the key whenever the test program is rebuilt, so a
    // template never outlives the migrations it was made with. The date does the same for demo
    // data from another day.
    const QString seed = program.absoluteFilePath() + '|' + QString::number(program.lastModified().toMSecsSinceEpoch()) +
                         '|' + QString::number(program.size()) + '|' + QDate::currentDate().toString(Qt::ISODate) + '|' +
                         (content == Content::Demo ? "demo" : "schema") + '|' +
                         (engine == Engine::Sqlite ? "sqlite" : "postgresql");
    // Twenty lower-case hex digits keep "encomenda_tpl_" plus key plus "_b" at 36 characters,
    // under PostgreSQL's 63-byte name limit, and let the name stand unquoted in SQL without case
    // folding changing it.
    return QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).toHex().left(20).toStdString();
}

void fill(Store& store, Content content) {
    store.migrate();
    if (content == Content::Demo) loadDemoData(store);
}

std::string postgresClusterUrl() {
    // An explicit URL wins over the state folder, whose "url" file holds the address on its first
    // line. A variable that is set but empty counts as unset.
    if (const char* url = std::getenv("ENCOMENDA_TEST_PG_URL"); url && *url) return url;
    if (const char* state = std::getenv("ENCOMENDA_TEST_PG_STATE"); state && *state) {
        std::ifstream file(std::string(state) + "/url");
        std::string url;
        if (file && std::getline(file, url) && !url.empty()) return url;
        throw std::runtime_error(std::string("O PostgreSQL de teste não está rodando (sem ") + state +
                                 "/url): rode os testes pelo ctest, que o inicia.");
    }
    throw std::runtime_error("PostgreSQL de teste não configurado: rode pelo ctest ou defina ENCOMENDA_TEST_PG_URL.");
}

QString cacheFolder() {
    if (const char* state = std::getenv("ENCOMENDA_TEST_PG_STATE"); state && *state) return QString(state) + "/templates";
    return QDir::tempPath() + "/encomenda-test-templates";
}

DatabaseUrl withDatabase(DatabaseUrl url, const std::string& database) {
    url.database = database;
    return url;
}

/// The cluster's maintenance database, where databases are created and dropped.
class PostgresAdmin {
public:
    static PostgresAdmin& instance() {
        static PostgresAdmin admin;
        // Set only after the constructor succeeded. It lets releaseSharedConnections skip runs
        // that used SQLite alone, where constructing the object would throw for lack of a
        // configured cluster.
        instanceMade = true;
        return admin;
    }
    const DatabaseUrl& clusterUrl() const { return url_; }
    // Opens the connection on first use without locking, so callers hold mutex() while they call
    // this and use the result.
    Store& store() {
        if (!store_) store_ = std::make_unique<Store>(url_);
        return *store_;
    }
    std::mutex& mutex() { return mutex_; }
    void release() {
        std::lock_guard lock(mutex_);
        store_.reset();
    }
    static bool created() { return instanceMade; }

private:
    PostgresAdmin() : url_(DatabaseUrl::parse(postgresClusterUrl())) {}
    static inline bool instanceMade = false;
    DatabaseUrl url_;
    std::unique_ptr<Store> store_;
    std::mutex mutex_;
};

std::string sqliteTemplate(Content content) {
    const QString folder = cacheFolder();
    QDir().mkpath(folder);
    const QString path = folder + "/tpl-" + QString::fromStdString(templateKey(Engine::Sqlite, content)) + ".sqlite";
    // The key covers program, day, content and engine, so a file that exists under this name is
    // complete and current.
    if (QFileInfo::exists(path)) return path.toStdString();
    // Templates of earlier builds and days are no use any more (a day old: none is being copied).
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& old : QDir(folder).entryInfoList({"tpl-*"}, QDir::Files))
        if (old.lastModified() < dayAgo) QFile::remove(old.absoluteFilePath());
    // Built under a name of its own and renamed into place: a concurrent process either finds
    // the finished file or builds its own copy.
    const QString building = path + "." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        Store store(DatabaseUrl::parse("sqlite:" + building.toStdString()));
        fill(store, content);
    }
    {
        // Alone on the file (the filling store's writer connection is closed): its log folded in
        // and switched off, so that a copy is the one file.
        Store store(DatabaseUrl::parse("sqlite:" + building.toStdString()));
        store.execScript("PRAGMA wal_checkpoint(TRUNCATE)");
        store.execScript("PRAGMA journal_mode=DELETE");
    }
    // The side files carry the temporary name and would be left behind by the rename.
    QFile::remove(building + "-wal");
    QFile::remove(building + "-shm");
    // QFile::rename does not overwrite an existing target. If another process finished first, this
    // copy is dropped and the other one, built from the same key, is used.
    if (!QFile::rename(building, path)) QFile::remove(building);
    return path.toStdString();
}

std::string postgresTemplate(Content content) {
    PostgresAdmin& admin = PostgresAdmin::instance();
    const std::string name = "encomenda_tpl_" + templateKey(Engine::Postgres, content);
    std::lock_guard lock(admin.mutex());
    Store& store = admin.store();
    // One process builds, the others wait on the same lock and then find it built.
    store.exec("SELECT pg_advisory_lock(84700002)");
    try {
        const auto exists = store.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = :NAME", {{"NAME", data::Value(name)}});
        if (!exists || exists->toInteger() == 0) {
            const std::string building = name + "_b";
            // A process killed while building leaves its "_b" database behind; FORCE also ends
            // sessions still connected to it.
            store.execScript("DROP DATABASE IF EXISTS " + building + " WITH (FORCE)");
            store.execScript("CREATE DATABASE " + building);
            {
                // The block closes this store before the rename, which PostgreSQL refuses while
                // anyone is connected to the database.
                Store target(withDatabase(admin.clusterUrl(), building));
                fill(target, content);
            }
            // Renaming comes last, so the existence check above can take the final name as proof
            // of a fully filled template.
            store.execScript("ALTER DATABASE " + building + " RENAME TO " + name);
        }
    } catch (...) {
        // The connection stays open for later tests, so without this unlock a failed build would
        // keep other processes waiting until this one ends.
        store.exec("SELECT pg_advisory_unlock(84700002)");
        throw;
    }
    store.exec("SELECT pg_advisory_unlock(84700002)");
    return name;
}

std::atomic<int> databaseCounter{0};

}  // namespace

void releaseSharedConnections() {
    if (PostgresAdmin::created()) PostgresAdmin::instance().release();
}

::testing::internal::ParamGenerator<Engine> forEachEngine() { return ::testing::Values(Engine::Sqlite, Engine::Postgres); }

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

TestDatabase::TestDatabase(Engine engine, Content content) : engine_(engine) {
    if (engine == Engine::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) throw std::runtime_error("Pasta temporária indisponível.");
        const QString path = dir_->filePath("orders.sqlite");
        if (content == Content::Empty) {
            url_ = DatabaseUrl::parse("sqlite:" + path.toStdString());
            // An empty database needs no template: only the path is settled here.
            return;
        }
        if (!QFile::copy(QString::fromStdString(sqliteTemplate(content)), path))
            throw std::runtime_error("Não foi possível copiar o banco modelo para " + path.toStdString());
        // QFile::copy carries over the template's permissions, and the test must be able to write
        // to its copy.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        url_ = DatabaseUrl::parse("sqlite:" + path.toStdString());
        return;
    }
    // Must run before the lock below: postgresTemplate takes the same non-recursive mutex, and
    // would deadlock inside it. template0 is PostgreSQL's own pristine database.
    const std::string source = content == Content::Empty ? std::string("template0") : postgresTemplate(content);
    PostgresAdmin& admin = PostgresAdmin::instance();
    // The process id separates parallel processes and the counter separates databases within one,
    // as in encomenda_t_4321_1 and encomenda_t_4321_2.
    pgDatabase_ = "encomenda_t_" + std::to_string(QCoreApplication::applicationPid()) + "_" + std::to_string(++databaseCounter);
    {
        std::lock_guard lock(admin.mutex());
        // Process ids come round again, so a killed run may have left a database of this name.
        admin.store().execScript("DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
        admin.store().execScript("CREATE DATABASE " + pgDatabase_ + " TEMPLATE " + source);
    }
    url_ = withDatabase(admin.clusterUrl(), pgDatabase_);
}

TestDatabase::~TestDatabase() {
    // The test's own connection closes before its database or temporary folder is removed.
    store_.reset();
    if (engine_ != Engine::Postgres || pgDatabase_.empty()) return;
    // An exception leaving a destructor would end the program, so a failed drop is reported as a
    // test failure instead.
    try {
        PostgresAdmin& admin = PostgresAdmin::instance();
        std::lock_guard lock(admin.mutex());
        admin.store().execScript("DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
    } catch (const std::exception& error) {
        ADD_FAILURE() << "banco de teste não removido: " << error.what();
    }
}

Store& TestDatabase::store() {
    if (!store_) store_ = std::make_unique<Store>(url_);
    return *store_;
}

// content() is virtual and is read here rather than in a constructor, where a derived fixture's
// override would not yet apply.
void EngineTest::SetUp() { database_ = std::make_unique<TestDatabase>(GetParam(), content()); }

void EngineTest::TearDown() { database_.reset(); }

void ServerTest::SetUp() {
    EngineTest::SetUp();
    ApplicationServer::Options options;
    options.database = database().url();
    options.log = [](rpc::LogLevel, const std::string&) {};
    server_ = std::make_unique<ApplicationServer>(std::move(options));
    // Port 0 lets the system pick a free port, so parallel tests do not clash; newClient uses the
    // number returned.
    port_ = server_->start("127.0.0.1", 0);
    // Uses newClient because client() would attach token_, which this login has yet to supply.
    auto login = newClient(rpc::Encoding::Json);
    const rpc::Answer answer = login->call("suite", "Login", {kDemoOperator, kDemoPassword});
    ASSERT_TRUE(answer.ok()) << *answer.error;
    token_ = answer.result.member("token")->asText();
}

void ServerTest::TearDown() {
    msgpackClient_.reset();
    jsonClient_.reset();
    // TearDown also runs after a SetUp that failed, so the server may not exist.
    if (server_) server_->stop();
    server_.reset();
    EngineTest::TearDown();
}

rpc::RpcClient& ServerTest::client(rpc::Encoding encoding) {
    // One client per encoding is made on first use and kept for the rest of the test.
    auto& slot = encoding == rpc::Encoding::Json ? jsonClient_ : msgpackClient_;
    if (!slot) {
        slot = newClient(encoding);
        slot->setToken(token_);
    }
    return *slot;
}

std::unique_ptr<rpc::RpcClient> ServerTest::newClient(rpc::Encoding encoding) const {
    rpc::ClientOptions options;
    options.encoding = encoding;
    return std::make_unique<rpc::RpcClient>("127.0.0.1", port_, options);
}

}  // namespace server::testing
