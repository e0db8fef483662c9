#include "server/store.h"

#include "server/store_thread_state.h"

#include <QSqlError>

namespace server {
namespace {

void execRaw(QSqlDatabase& db, const char* sql) {
    QSqlQuery query(db);
    if (!query.exec(QString::fromLatin1(sql)))
        throw StoreError(std::string("Falha na transação (") + sql + "): " + query.lastError().text().toStdString());
}

}  // namespace

Transaction::Transaction(Store& store, Mode mode) : store_(store), state_(store.threadState()) {
    if (state_.transactionDepth == 0) {
        const bool sqliteWrite = store.engine() == Engine::Sqlite && mode == Mode::Write;
        execRaw(state_.database, sqliteWrite ? "BEGIN IMMEDIATE" : "BEGIN");
        outermost_ = true;
        state_.rollbackOnly = false;
    }
    ++state_.transactionDepth;
}

Transaction::~Transaction() {
    if (done_) return;
    --state_.transactionDepth;
    if (!outermost_) {
        state_.rollbackOnly = true;
        return;
    }
    QSqlQuery query(state_.database);
    // Nothing to report from here: the error that brought us here is already on its way.
    query.exec(QStringLiteral("ROLLBACK"));
    state_.rollbackOnly = false;
}

void Transaction::commit() {
    if (done_) throw StoreError("Transação já encerrada.");
    done_ = true;
    --state_.transactionDepth;
    if (!outermost_) return;
    if (state_.rollbackOnly) {
        state_.rollbackOnly = false;
        QSqlQuery query(state_.database);
        query.exec(QStringLiteral("ROLLBACK"));
        throw StoreError("Transação desfeita: uma operação interna não foi concluída.");
    }
    QSqlQuery query(state_.database);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const std::string error = query.lastError().text().toStdString();
        QSqlQuery rollback(state_.database);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw StoreError("Falha ao gravar a transação: " + error);
    }
}

}  // namespace server
