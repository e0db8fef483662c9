#include "server/store.h"

#include "server/store_thread_state.h"

namespace server {

Transaction::Transaction(Store& store, Mode mode)
    : store_(store), own_(store.threadState()), state_(&own_), writes_(mode == Mode::Write) {
    if (own_.transactionDepth == 0) {
        const bool sqliteWrite = store.engine() == Engine::Sqlite && mode == Mode::Write;
        if (sqliteWrite) {
            writer_ = std::unique_lock(store.sqliteWriter_);
            try {
                state_ = &store.startWriting();
            } catch (...) {
                store.stopWriting();
                throw;
            }
        }
        const char* begin = sqliteWrite ? "BEGIN IMMEDIATE" : "BEGIN";
        if (const auto error = store_.runControl(*state_, begin)) {
            if (writer_) store.stopWriting();
            store_.fail(*state_, std::string("Falha na transação (") + begin + "): ", *error, begin);
        }
        outermost_ = true;
        state_->rollbackOnly = false;
    }
    ++state_->transactionDepth;
}

Transaction::~Transaction() {
    if (done_) return;
    --state_->transactionDepth;
    if (!outermost_) {
        state_->rollbackOnly = true;
        return;
    }
    // Nothing to report from here: the error that brought us here is already on its way.
    store_.runControl(*state_, "ROLLBACK");
    state_->rollbackOnly = false;
    release();
}

void Transaction::release() {
    if (!writer_) return;
    store_.stopWriting();
    writer_.unlock();
}

bool Transaction::abandoned() const { return state_->rollbackOnly; }

void Transaction::commit() {
    if (done_) throw StoreError("Transação já encerrada.");
    done_ = true;
    --state_->transactionDepth;
    if (!outermost_) return;
    if (state_->rollbackOnly) {
        state_->rollbackOnly = false;
        store_.runControl(*state_, "ROLLBACK");
        release();
        throw StoreError("Transação desfeita: uma operação interna não foi concluída.");
    }
    // Once COMMIT is sent the call may have written, whatever the answer says; the thread's own
    // count is what a retry of the call looks at.
    if (writes_) {
        ++state_->writes;
        if (state_ != &own_) ++own_.writes;
    }
    const auto error = store_.runControl(*state_, "COMMIT");
    if (error) store_.runControl(*state_, "ROLLBACK");
    release();
    if (error) store_.fail(*state_, "Falha ao gravar a transação: ", *error, "COMMIT");
}

}  // namespace server
