/*
 * Runs the server's SQL on SQLite or PostgreSQL, with a connection for each thread and, on SQLite,
 * one more for write transactions. A call takes its connection from threadState(), which opens or
 * reopens it as needed; most calls then try the native path and fall back to a Qt query when it
 * declines the statement. Failures surface as StoreError, or as ConnectionLostError when the
 * connection is gone, and reconnectingOnce() repeats the work once on the latter if nothing can
 * have been committed. Threads share the map of thread states and the writer, while the
 * thread-local `lastUsed` and `writing` name the store they belong to by its id.
 */
#include "server/store.h"

#include "server/clock.h"
#include "server/native_select.h"
#include "server/native_statement.h"
#include "server/store_thread_state.h"

#include "rpc/errors.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <thread>

namespace server {
namespace {

// Ids start at 1, so the 0 in an empty LastUsed matches no store. They are not reused as addresses
// are, so what a thread remembers of a destroyed store is not taken for a later one's.
std::atomic<std::uint64_t> nextStoreId{1};

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

/// The driver's message without the lines that may quote the values (PostgreSQL's DETAIL).
std::string describe(const QSqlError& error) {
    const QString text = error.text();
    // Without a line break indexOf() gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf('\n')).toStdString();
}

/// SQLSTATEs of a connection that is gone or reset under us: connection exceptions, an
/// administrator's shutdown, and prepared statements the server no longer knows.
bool lostConnectionCode(const QString& code) {
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
           code == QLatin1String("57P03") || code == QLatin1String("26000");
}

/// Dates travel as ISO text on both engines: SQLite stores them so, and PostgreSQL casts an
/// untyped literal to the column's DATE / TIMESTAMP type.
QVariant toSql(const data::Value& value) {
    switch (value.kind()) {
    case data::ValueKind::Null: return QVariant();
    case data::ValueKind::Text: return qtext(value.text());
    case data::ValueKind::Integer: return QVariant(static_cast<qlonglong>(value.integer()));
    case data::ValueKind::Float: return QVariant(value.real());
    case data::ValueKind::Date: return QString::fromStdString(value.date().toIso());
    case data::ValueKind::DateTime: {
        std::string text = value.dateTime().toIso();
        // Index 10 is just after YYYY-MM-DD: "2024-03-05T14:30:00" goes out as "2024-03-05
        // 14:30:00". SQLite compares such values as plain text, where a T sorts after a space, so
        // mixed separators would break comparisons within one day.
        if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
        return QString::fromStdString(text);
    }
    }
    return QVariant();
}

// Takes whatever the driver hands over, a typed date-time, a typed date or text, and gives nullopt
// for a date that does not exist or does not parse. A bare date becomes midnight of that day.
std::optional<data::DateTime> dateTimeOf(const QVariant& cell) {
    if (cell.metaType().id() == QMetaType::QDateTime) {
        const QDateTime moment = cell.toDateTime();
        const QDate day = moment.date();
        const auto date = data::Date::fromYmd(day.year(), day.month(), day.day());
        if (!date) return std::nullopt;
        const QTime time = moment.time();
        return data::DateTime::fromParts(*date, time.hour(), time.minute(), time.second());
    }
    if (cell.metaType().id() == QMetaType::QDate) {
        const QDate day = cell.toDate();
        const auto date = data::Date::fromYmd(day.year(), day.month(), day.day());
        if (!date) return std::nullopt;
        return data::DateTime::fromParts(*date, 0, 0, 0);
    }
    const std::string text = cell.toString().toStdString();
    // Ten characters are a date alone, as "2024-03-05". Longer text is cut to 19 characters below,
    // so "2024-03-05 14:30:00.250" keeps "2024-03-05 14:30:00".
    if (text.size() == 10) {
        const auto date = data::Date::parseIso(text);
        if (!date) return std::nullopt;
        return data::DateTime::fromParts(*date, 0, 0, 0);
    }
    // Fractions of a second and a zone suffix are not ours to keep.
    return data::DateTime::parseIso(std::string_view(text).substr(0, 19));
}

// Drops the time of day from either form: a QDateTime gives its date, and "2024-03-05 14:30:00" is
// read from its first ten characters only.
std::optional<data::Date> dateOf(const QVariant& cell) {
    if (cell.metaType().id() == QMetaType::QDate || cell.metaType().id() == QMetaType::QDateTime) {
        const QDate day = cell.toDate();
        return data::Date::fromYmd(day.year(), day.month(), day.day());
    }
    const std::string text = cell.toString().toStdString();
    return data::Date::parseIso(std::string_view(text).substr(0, 10));
}

// The layout's field type picks the conversion, not the type the driver gave the cell. Each path
// adds exactly one cell, since the builder is filled by position and a skipped one would shift the
// rest of the row; a date that cannot be read therefore becomes a null.
void addCell(data::RowBuilder& builder, const QVariant& cell, data::FieldType type) {
    if (cell.isNull()) {
        builder.addNull();
        return;
    }
    switch (type) {
    case data::FieldType::Text:
    case data::FieldType::FixedText:
    case data::FieldType::Memo: {
        const QByteArray utf8 = cell.toString().toUtf8();
        builder.addText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        return;
    }
    case data::FieldType::Float: builder.addReal(cell.toDouble()); return;
    case data::FieldType::Integer: builder.addInteger(cell.toLongLong()); return;
    case data::FieldType::Date: {
        const auto date = dateOf(cell);
        if (date) builder.addDate(*date);
        else builder.addNull();
        return;
    }
    case data::FieldType::DateTime: {
        const auto moment = dateTimeOf(cell);
        if (moment) builder.addDateTime(*moment);
        else builder.addNull();
        return;
    }
    }
    builder.addNull();
}

/// The statements of a script: split at ";" outside quotes, "--" comments dropped.
std::vector<std::string> splitStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::string current;
    bool inQuote = false;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (!inQuote && c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            // The line break stands in for the whole comment, so that the words before and after
            // it do not run together.
            current.push_back('\n');
            continue;
        }
        // A doubled quote inside a literal flips the flag twice and leaves it as it was: 'a''b;c'
        // stays one literal and its semicolon does not split.
        if (c == '\'') inQuote = !inQuote;
        if (!inQuote && c == ';') {
            // Blank pieces, as between two semicolons or where only a comment stood, are dropped
            // rather than sent to the database.
            if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    // The last statement needs no closing semicolon.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
    return statements;
}

/// Switching a new file to WAL needs it to itself, and SQLite's busy wait does not cover the
/// switch: connections opening together (the first calls, two servers starting) wait here.
void useWriteAheadLog(QSqlDatabase& db) {
    // The mutex queues the threads of this process; another process holding the file is met by the
    // retries below.
    static std::mutex switching;
    std::lock_guard lock(switching);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next() &&
            query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return;
        const std::string error = query.lastError().text().toStdString();
        if (std::chrono::steady_clock::now() > deadline || error.find("locked") == std::string::npos)
            throw StoreError("Falha ao configurar o banco de dados (PRAGMA journal_mode=WAL): " + error);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string sqlForLog(std::string_view sql) {
    // Enough to find the statement in the code: one built for a long list (a placeholder per
    // code) never floods the log, and values are bound, never part of the text.
    constexpr std::size_t shown = 160;
    if (sql.size() <= shown) return " [" + std::string(sql) + "]";
    return " [" + std::string(sql.substr(0, shown)) + "... (" + std::to_string(sql.size()) + " caracteres)]";
}

// ---- per-thread connections -------------------------------------------------------------

namespace {
// `state` may be used only after `storeId` has been compared with the store's own id: it points
// into that store and is not cleared when the store goes.
struct LastUsed {
    std::uint64_t storeId = 0;
    ThreadState* state = nullptr;
};
// Spares threadState() the mutex and the map lookup on repeated calls. It remembers one store, so
// a thread that alternates between two looks its state up each time.
thread_local LastUsed lastUsed;
/// The writer connection this thread runs a write transaction on (SQLite), if any.
thread_local LastUsed writing;
}  // namespace

// Opens no connection: the first statement of each thread does, so an unreachable database shows
// there and not here.
Store::Store(DatabaseUrl url) : url_(std::move(url)), id_(nextStoreId++) {
    // Qt keeps connections in one table for the whole process, by name; the id keeps two stores on
    // the same thread from sharing an entry.
    connectionPrefix_ = "encomenda-store-" + std::to_string(id_) + "-";
    if (url_.engine == Engine::Sqlite) {
        const QFileInfo file(qtext(url_.path));
        // SQLite creates a missing file but not its folder. mkpath() also succeeds when the folder
        // is there already.
        if (!QDir().mkpath(file.absolutePath()))
            throw StoreError("Não foi possível criar a pasta do banco de dados " + file.absolutePath().toStdString() + ".");
    }
}

// Leaves the state empty but reusable: its name, transaction depth and write count stay, and a new
// connection can be put in its place.
void ThreadState::close(bool lost) {
    // Native statements go first, while the connection they were prepared on is still open.
    for (auto& [sql, statement] : native) native::release(Engine::Sqlite, *this, statement);
    native.clear();
    native::releaseWrites(*this);
    // A lost connection is closed first, so that its statements do not try to free themselves
    // on it; a live one frees them while it can.
    if (lost) database.close();
    prepared.clear();
    scratch = QSqlQuery();
    database.close();
}

// No other thread may still be using the store: the mutex guards the map, not the connections
// being closed here.
Store::~Store() {
    std::vector<std::string> names;
    {
        std::lock_guard lock(mutex_);
        for (auto& [thread, state] : threads_) {
            state->close();
            // Qt wants no handle to a connection left when removeDatabase() runs, so the handle is
            // replaced by an empty one now and the name is kept for the loop at the end.
            state->database = QSqlDatabase();
            names.push_back(state->name);
        }
        threads_.clear();
        if (writer_) {
            writer_->close();
            writer_->database = QSqlDatabase();
            names.push_back(writer_->name);
            writer_.reset();
        }
    }
    for (const auto& name : names) QSqlDatabase::removeDatabase(QString::fromStdString(name));
}

// Gives the connection the calling thread must use now, opening or reopening it when needed. The
// reference holds until the thread starts or stops writing, so callers fetch it again rather than
// keep it.
ThreadState& Store::threadState() {
    // Within a write transaction each statement, reads included, goes to the writer; on the
    // thread's own connection a read would not see the uncommitted changes.
    if (writing.storeId == id_) return *writing.state;
    ThreadState* state = lastUsed.storeId == id_ ? lastUsed.state : nullptr;
    if (state && state->database.isOpen() && !native::connectionLost(engine(), *state)) return *state;
    if (!state) state = &stateOfThisThread();
    if (!state->database.isValid() || !state->database.isOpen() || native::connectionLost(engine(), *state)) {
        // A restarted database server: a new connection, unless a transaction was under way on
        // the lost one (its statements must not go on outside it). The statements prepared on
        // the lost one go with it.
        if (state->transactionDepth > 0) throw lose(*state, "A conexão com o banco de dados caiu durante a transação.");
        // A handle that still says it is open here belongs to a connection found lost, hence the
        // argument. For a state never opened it is false and there is nothing to free.
        state->close(state->database.isOpen());
        state->database = openConnection(state->name, Role::Reader);
    }
    lastUsed = {id_, state};
    return *state;
}

// Finds or creates the thread's state without opening a connection, for callers that only need its
// counters or must not fail on an unreachable database.
ThreadState& Store::stateOfThisThread() {
    const auto thread = std::this_thread::get_id();
    ThreadState* state = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto found = threads_.find(thread);
        if (found == threads_.end()) {
            std::ostringstream name;
            name << connectionPrefix_ << thread;
            auto created = std::make_unique<ThreadState>();
            created->name = name.str();
            found = threads_.emplace(thread, std::move(created)).first;
        }
        // The pointer stays good after the lock is released: the map holds each state through a
        // unique_ptr, so later insertions do not move it.
        state = found->second.get();
    }
    return *state;
}

// Takes no lock of its own. There is one writer connection per store, so the caller must let in a
// single writing thread at a time.
ThreadState& Store::startWriting() {
    if (!writer_) {
        writer_ = std::make_unique<ThreadState>();
        writer_->name = connectionPrefix_ + "writer";
    }
    if (!writer_->database.isValid() || !writer_->database.isOpen()) {
        writer_->close(writer_->database.isOpen());
        writer_->database = openConnection(writer_->name, Role::Writer);
    }
    // Set only once the connection is open: if opening throws, the thread goes on using its own
    // reader.
    writing = {id_, writer_.get()};
    return *writer_;
}

// Must run on the thread that called startWriting(), as `writing` is thread-local. The writer
// connection stays open for the next transaction.
void Store::stopWriting() { writing = {}; }

QSqlDatabase Store::connection() { return threadState().database; }

bool Store::inTransaction() {
    if (writing.storeId == id_) return true;
    // Asks for the state directly, since threadState() might open a connection or throw just to
    // answer this.
    return stateOfThisThread().transactionDepth > 0;
}

QSqlDatabase Store::openConnection(const std::string& name, Role role) {
    const QString qname = QString::fromStdString(name);
    // On a reconnect the name is still registered, and addDatabase() would replace that entry;
    // `false` fetches it without opening it, as the settings below must be made first.
    QSqlDatabase db = QSqlDatabase::contains(qname)
                          ? QSqlDatabase::database(qname, false)
                          : QSqlDatabase::addDatabase(url_.engine == Engine::Sqlite ? "QSQLITE" : "QPSQL", qname);
    if (url_.engine == Engine::Sqlite) {
        db.setDatabaseName(qtext(url_.path));
        // In milliseconds: a statement that finds the file locked waits up to 30 seconds before it
        // fails.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
    } else {
        db.setHostName(qtext(url_.host));
        db.setPort(url_.port);
        db.setUserName(qtext(url_.user));
        db.setPassword(qtext(url_.password));
        db.setDatabaseName(qtext(url_.database));
        QString options = "connect_timeout=10";
        if (!url_.options.empty()) options += ";" + qtext(url_.options);
        db.setConnectOptions(options);
    }
    if (!db.open())
        throw ConnectionLostError("Não foi possível abrir o banco de dados " + url_.redacted() + ": " +
                                  describe(db.lastError()));
    // A connection that cannot be configured counts as one that could not be opened, so
    // reconnectingOnce() gets to try again.
    auto pragma = [&](const char* sql) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(sql)))
            throw ConnectionLostError(std::string("Falha ao configurar o banco de dados (") + sql + "): " +
                                      describe(query.lastError()));
    };
    if (url_.engine == Engine::Sqlite) {
        // WAL lets readers run beside the writer; FULL makes a committed order survive a crash.
        useWriteAheadLog(db);
        pragma("PRAGMA synchronous=FULL");
        // SQLite applies this setting to one connection only, so each new one must ask for it.
        pragma("PRAGMA foreign_keys=ON");
        // A statement that writes several rows keeps its undo journal in memory, not in a file
        // created and removed for each such statement.
        pragma("PRAGMA temp_store=MEMORY");
        // Every worker thread keeps a connection of its own, and each one's page cache lasts only
        // until another connection writes: small caches for them keep the server's memory near
        // one connection's, whatever number of threads have served; the writer keeps SQLite's
        // default, warm from write to write.
        if (role == Role::Reader) pragma("PRAGMA cache_size=-128");
    } else {
        pragma("SET client_encoding TO 'UTF8'");
        // Notices ("already exists, skipping") are not faults: keep them out of the log.
        pragma("SET client_min_messages TO WARNING");
    }
    return db;
}

// ---- statements ---------------------------------------------------------------------------

void Store::bind(QSqlQuery& query, const SqlParams& params) const {
    // Parameter names come without the colon: {"HASH", value} fills :HASH.
    for (const auto& [name, value] : params) query.bindValue(":" + QString::fromStdString(name), toSql(value));
}

// Returns the error for the caller to throw. The transaction depth is left as it is on purpose:
// while it is above zero, threadState() refuses to open a replacement for the thread's own
// connection, so the rest of a broken transaction cannot run and commit outside it.
ConnectionLostError Store::lose(ThreadState& state, const std::string& message) {
    if (state.transactionDepth > 0) state.rollbackOnly = true;
    state.close(true);
    return ConnectionLostError(message);
}

// Does not return. Only PostgreSQL errors are tested for a lost connection, by their SQLSTATE or
// by asking the connection itself; on SQLite the result is a plain StoreError. After a loss the
// prepared queries are gone, so no reference to one may be used.
void Store::fail(ThreadState& state, const std::string& what, const QSqlError& error, std::string_view sql) {
    const std::string message = what + describe(error) + sqlForLog(sql);
    if (engine() == Engine::Postgres &&
        (lostConnectionCode(error.nativeErrorCode()) || native::connectionLost(engine(), state, true)))
        throw lose(state, message);
    throw StoreError(message);
}

// The counterpart of fail() for the native path, whose errors arrive with their message already
// built. It does not return either.
void Store::failNative(ThreadState& state, const StoreError& error) {
    if (native::connectionLost(engine(), state, true)) throw lose(state, error.what());
    throw error;
}

// Hands the caller a query of its own, prepared anew each time, so it can be read while other
// calls reuse the thread's prepared statements.
QSqlQuery Store::exec(std::string_view sql, const SqlParams& params) {
    ThreadState& state = threadState();
    countStatement();
    QSqlQuery query(state.database);
    // PostgreSQL's driver reads a forward-only result row by row and drops the rest when the
    // connection runs anything else; a buffered result leaves the caller free to interleave.
    query.setForwardOnly(engine() == Engine::Sqlite);
    if (!query.prepare(qtext(sql))) fail(state, "Falha ao preparar: ", query.lastError(), sql);
    bind(query, params);
    // Counted before running, because a connection lost midway leaves it unknown whether the
    // change took effect. The text is not examined, so a SELECT outside a transaction counts too
    // and keeps reconnectingOnce() from repeating the work.
    if (state.transactionDepth == 0) ++state.writes;
    if (!query.exec()) fail(state, "Falha ao executar: ", query.lastError(), sql);
    return query;
}

// One query per distinct SQL text and connection, kept until it fails or the connection closes.
// Calling again with the same text returns the same object, so a result still being read from it
// would be lost.
QSqlQuery& Store::prepared(std::string_view sql) {
    ThreadState& state = threadState();
    auto found = state.prepared.find(std::string(sql));
    if (found == state.prepared.end()) {
        QSqlQuery query(state.database);
        query.setForwardOnly(true);
        if (!query.prepare(qtext(sql))) fail(state, "Falha ao preparar: ", query.lastError(), sql);
        found = state.prepared.emplace(std::string(sql), std::move(query)).first;
    }
    return found->second;
}

namespace {

/// Statements PostgreSQL cannot PREPARE (LOCK, SET, DDL); they take no parameters.
bool unpreparable(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos) return false;
    std::string word;
    // Whole words are compared: "set x" gives SET, while a longer word that merely begins with
    // those letters does not match.
    for (std::size_t i = start; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i]))));
    for (const char* keyword : {"LOCK", "SET", "CREATE", "DROP", "ALTER", "VACUUM", "ANALYZE", "PRAGMA", "TRUNCATE"})
        if (word == keyword) return true;
    return false;
}

}  // namespace

// The result belongs to the thread's state, not to the caller, who must read it and call finish()
// before the same statement runs again.
QSqlQuery& Store::run(std::string_view sql, const SqlParams& params) {
    if (params.empty() && unpreparable(sql)) {
        ThreadState& state = threadState();
        // Kept in the state so that the returned reference outlives this call; the next statement
        // of this sort replaces it.
        state.scratch = QSqlQuery(state.database);
        if (!state.scratch.exec(qtext(sql))) fail(state, "Falha ao executar: ", state.scratch.lastError(), sql);
        return state.scratch;
    }
    QSqlQuery& query = prepared(sql);
    bind(query, params);
    if (!query.exec()) {
        // Copied before the erase below, which destroys the query and leaves `query` dangling.
        const QSqlError error = query.lastError();
        ThreadState& state = threadState();
        // A failed statement is not kept: the next call prepares it afresh, which matters when the
        // server no longer knows the old one.
        state.prepared.erase(std::string(sql));
        fail(state, "Falha ao executar: ", error, sql);
    }
    return query;
}

// An empty optional means the native path did not take the statement and the caller must go
// through run(). A statement that was taken and failed throws instead, so it is not run a second
// time.
std::optional<native::Outcome> Store::runNative(std::string_view sql, const SqlParams& params, bool wantFirst) {
    if (params.empty() && unpreparable(sql)) return std::nullopt;
    ThreadState& state = threadState();
    try {
        return native::run(engine(), state, sql, params, wantFirst);
    } catch (const StoreError& error) {
        failNative(state, error);
    }
}

int Store::execCount(std::string_view sql, const SqlParams& params) {
    countStatement();
    // Outside a transaction a change commits at once: the call has written.
    if (ThreadState& state = threadState(); state.transactionDepth == 0) ++state.writes;
    if (const auto outcome = runNative(sql, params, false)) return outcome->changed;
    QSqlQuery& query = run(sql, params);
    // Read before finish(), since an inactive query reports -1.
    const int count = query.numRowsAffected();
    // Resets the statement but keeps it prepared; one left active on SQLite could go on holding
    // its lock on the file.
    query.finish();
    return count;
}

data::DataPacket Store::select(std::string_view sql, const SqlParams& params, data::FieldDefs fields) {
    return select(sql, params, data::makeLayout(std::move(fields)));
}

data::DataPacket Store::select(std::string_view sql, const SqlParams& params, const data::LayoutPtr& layout) {
    data::DataPacket packet(layout);
    // Gathers the whole result in memory; a caller that can handle one row at a time uses
    // selectRows() directly.
    selectRows(sql, params, layout, [&packet](data::Row&& row) { packet.rows.push_back(std::move(row)); });
    return packet;
}

// Passes rows to the sink as they are read. The sink runs while the statement is open, so on the
// Qt path it must not run the same SQL text on this thread: that would restart the shared query
// under the loop.
void Store::selectRows(std::string_view sql, const SqlParams& params, const data::LayoutPtr& layout, const RowSink& sink) {
    countStatement();
    ThreadState& state = threadState();
    try {
        if (native::select(engine(), state, sql, params, *layout, sink)) return;
    } catch (const StoreError& error) {
        failNative(state, error);
    }
    QSqlQuery& query = run(sql, params);
    const QSqlRecord record = query.record();
    std::vector<int> columns;
    columns.reserve(layout->size());
    // Columns are matched to fields by name, so their order in the SELECT is free. A field the
    // result lacks gets -1 here and a null in each row.
    for (const auto& field : layout->fields()) columns.push_back(record.indexOf(QString::fromStdString(field.name)));
    data::RowBuilder builder(*layout);
    try {
        while (query.next()) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] < 0) builder.addNull();
                else addCell(builder, query.value(columns[i]), layout->field(i).type);
            }
            sink(builder.finish());
        }
    } catch (...) {
        // The sink may throw, and the query outlives this call: it has to be released before the
        // exception leaves.
        query.finish();
        throw;
    }
    // next() answers false both at the end of the rows and on an error. Without this test a read
    // cut short would pass for a complete result.
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        query.finish();
        fail(threadState(), "Falha ao ler: ", error, sql);
    }
    query.finish();
}

// Two kinds of nothing: nullopt when no row was found, a null Value when the first row's first
// column is null.
std::optional<data::Value> Store::scalar(std::string_view sql, const SqlParams& params) {
    auto row = firstRow(sql, params);
    if (!row) return std::nullopt;
    return row->empty() ? data::Value() : std::move(row->front());
}

// There is no layout here, so on the Qt path each value takes the type the driver reports:
// integers widen to 64 bits, and types not listed become text.
std::optional<std::vector<data::Value>> Store::firstRow(std::string_view sql, const SqlParams& params) {
    countStatement();
    if (auto outcome = runNative(sql, params, true)) return std::move(outcome->first);
    QSqlQuery& query = run(sql, params);
    std::optional<std::vector<data::Value>> result;
    if (query.next()) {
        result.emplace();
        const QSqlRecord record = query.record();
        for (int column = 0; column < record.count(); ++column) {
            const QVariant cell = query.value(column);
            const int type = cell.metaType().id();
            // Tested first, because a null cell can still carry its column's type and would
            // otherwise come out as 0.
            if (cell.isNull()) result->emplace_back();
            else if (type == QMetaType::Double) result->emplace_back(cell.toDouble());
            else if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong || type == QMetaType::UInt)
                result->emplace_back(static_cast<std::int64_t>(cell.toLongLong()));
            else if (type == QMetaType::QDateTime) result->emplace_back(*dateTimeOf(cell));
            else if (type == QMetaType::QDate) result->emplace_back(*dateOf(cell));
            else result->emplace_back(cell.toString().toStdString());
        }
    }
    query.finish();
    return result;
}

// Opens no transaction. Outside one, each statement commits by itself and a failure leaves the
// earlier ones in place; a caller that wants all or nothing must begin a transaction first.
void Store::execScript(std::string_view script) {
    ThreadState& state = threadState();
    if (state.transactionDepth == 0) ++state.writes;
    for (const auto& statement : splitStatements(script)) {
        QSqlQuery query(state.database);
        if (!query.exec(QString::fromStdString(statement))) fail(state, "Falha ao executar: ", query.lastError(), statement);
    }
}

// Returns the error instead of throwing, with nullopt for success, so the caller decides what a
// failed control statement means.
std::optional<QSqlError> Store::runControl(ThreadState& state, const char* sql) {
    countStatement();
    // Uses the state it was given and does not reopen it: a new connection would know nothing of
    // the transaction under way on the old one.
    if (!state.database.isOpen())
        return QSqlError(QString(), QStringLiteral("A conexão com o banco de dados está fechada."), QSqlError::ConnectionError);
    if (const auto outcome = native::control(engine(), state, sql); outcome.ran) {
        if (outcome.error.empty()) return std::nullopt;
        return QSqlError(QString(), QString::fromStdString(outcome.error), QSqlError::TransactionError);
    }
    QSqlQuery query(state.database);
    if (query.exec(QString::fromLatin1(sql))) return std::nullopt;
    return query.lastError();
}

// `work` may run twice from its start, so it should set the results it captures, not add to them.
// Only a lost connection is retried; other errors pass through unchanged, and a second loss
// becomes UnavailableError.
void Store::reconnectingOnce(const std::function<void()>& work, const std::function<void(const std::string&)>& log) {
    // Fetched without opening a connection, so that a failure to open one happens inside the try,
    // in `work`.
    ThreadState& state = stateOfThisThread();
    // The counter lives in the thread's state and survives a reconnect. If it was 7 here and is 8
    // when the connection drops, a change was at least attempted outside a transaction and the
    // work is not repeated.
    const std::uint64_t before = state.writes;
    try {
        work();
        return;
    } catch (const ConnectionLostError& lost) {
        if (log) log(lost.what());
        // Something may have been committed before the connection went: running the call again
        // could do it twice.
        if (state.writes != before || state.transactionDepth > 0) throw rpc::UnavailableError(kDatabaseUnavailable);
    }
    // lose() closed the old connection, so the first statement of this second run opens a new one.
    try {
        work();
    } catch (const ConnectionLostError& lost) {
        if (log) log(lost.what());
        throw rpc::UnavailableError(kDatabaseUnavailable);
    }
}

// Reads only, so a database that refuses writes still passes; acceptsWrites() tests that. Every
// failure, a second lost connection included, becomes false.
bool Store::ping() noexcept {
    try {
        bool answered = false;
        reconnectingOnce([&] { answered = scalar("SELECT 1").has_value(); });
        return answered;
    } catch (...) {
        return false;
    }
}

bool Store::acceptsWrites() noexcept {
    try {
        reconnectingOnce([&] {
            Transaction transaction(*this);
            // One row per host name, so repeated checks do not grow the table: the first inserts
            // NRVERIF 1, and later ones find the row and make it 2, 3 and so on. The changing
            // count and time make each check a real write.
            execCount("INSERT INTO VERIFSAUDE (CDSERVIDOR, DTHRVERIF, NRVERIF) VALUES (:SERVIDOR, :AGORA, 1)"
                      " ON CONFLICT (CDSERVIDOR) DO UPDATE SET DTHRVERIF = excluded.DTHRVERIF,"
                      " NRVERIF = VERIFSAUDE.NRVERIF + 1",
                      {{"SERVIDOR", data::Value(QSysInfo::machineHostName().left(100).toStdString())},
                       {"AGORA", data::Value(localNowText())}});
            transaction.commit();
        });
        // Reached only after the commit has gone through; an insert that worked but could not be
        // committed ends in the catch.
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace server
