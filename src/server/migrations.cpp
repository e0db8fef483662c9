// Numbered migrations per engine, kept as Qt resources under :/migrations/<engine>/NNN_name.sql.
// The table SCHEMAVERSAO records each applied number; a migration and its record commit together.

#include "server/store.h"
#include "server/clock.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <map>

namespace server {
namespace {

const char* engineFolder(Engine engine) { return engine == Engine::Sqlite ? ":/migrations/sqlite" : ":/migrations/postgresql"; }

struct Migration {
    int number;
    std::string name;
    std::string script;
};

// Returns the engine's scripts in ascending order of number. A malformed name, an unreadable file
// or a repeated number throws, and since migrate() calls this first, nothing has been applied by
// then.
std::vector<Migration> migrationsOf(Engine engine) {
    std::vector<Migration> migrations;
    const QDir folder(QString::fromLatin1(engineFolder(engine)));
    for (const QString& file : folder.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        const std::string name = file.toStdString();
        std::size_t digits = 0;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
        // Requires at least one digit followed directly by an underscore: "007_name.sql" gives
        // number 7, while "name.sql" and "7name.sql" are refused.
        if (digits == 0 || digits >= name.size() || name[digits] != '_')
            throw StoreError("Migração com nome inválido: " + name + " (esperado NNN_nome.sql).");
        QFile source(folder.filePath(file));
        if (!source.open(QIODevice::ReadOnly)) throw StoreError("Migração ilegível: " + name);
        migrations.push_back({std::stoi(name.substr(0, digits)), name, source.readAll().toStdString()});
    }
    // The folder lists by name, which differs from numeric order when the digits vary in length:
    // "10_b.sql" comes before "9_a.sql".
    std::sort(migrations.begin(), migrations.end(), [](const Migration& a, const Migration& b) { return a.number < b.number; });
    // Equal numbers are neighbours after the sort. Left undetected, the second would be skipped as
    // already applied, because the record is looked up by number.
    for (std::size_t i = 1; i < migrations.size(); ++i)
        if (migrations[i].number == migrations[i - 1].number)
            throw StoreError("Duas migrações com o número " + std::to_string(migrations[i].number) + ": " +
                             migrations[i - 1].name + ", " + migrations[i].name);
    return migrations;
}

constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS SCHEMAVERSAO ("
    " NRVERSAO INTEGER NOT NULL PRIMARY KEY,"
    " NMMIGRACAO VARCHAR(100) NOT NULL,"
    " DTHRAPLICACAO VARCHAR(19) NOT NULL)";

}  // namespace

// Each migration has its own transaction, so if the third fails, the first two stay applied and
// the next start resumes at the third. Every number is looked up on its own, so a lower number
// added later still runs.
void Store::migrate() {
    for (const Migration& migration : migrationsOf(engine())) {
        Transaction transaction(*this);
        // Several instances may start together on one PostgreSQL database: one migrates, the
        // others wait here and then find the work done.
        if (engine() == Engine::Postgres) exec("SELECT pg_advisory_xact_lock(84700001)");
        // Runs after the lock is taken, so that two instances do not create the table at the same
        // moment, and before the count, which needs it.
        execScript(kVersionTable);
        const auto applied = scalar("SELECT COUNT(*) FROM SCHEMAVERSAO WHERE NRVERSAO = :NRVERSAO",
                                    {{"NRVERSAO", data::Value(migration.number)}});
        if (applied && applied->toInteger() > 0) continue;  // the guard rolls back nothing of ours
        execScript(migration.script);
        execCount("INSERT INTO SCHEMAVERSAO (NRVERSAO, NMMIGRACAO, DTHRAPLICACAO) VALUES (:N, :NOME, :QUANDO)",
                  {{"N", data::Value(migration.number)}, {"NOME", data::Value(migration.name)},
                   {"QUANDO", data::Value(localNowText())}});
        transaction.commit();
    }
}

// Creates the table if needed, so it can be called before migrate(). The result is the highest
// number applied, not how many were: 1 and 3 give 3.
int Store::schemaVersion() {
    execScript(kVersionTable);
    const auto version = scalar("SELECT MAX(NRVERSAO) FROM SCHEMAVERSAO");
    return version ? static_cast<int>(version->toInteger()) : 0;
}

}  // namespace server
