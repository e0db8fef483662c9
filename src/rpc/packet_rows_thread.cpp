/*
 * Moves rows from a calling thread to a writing one through a queue of batches. The caller fills a
 * batch without locking and takes the mutex only to queue it; the writer takes a batch out under
 * the mutex and encodes it after letting go. One condition variable serves both directions, hence
 * notify_all.
 */
#include "rpc/packet_rows_thread.h"

namespace rpc {

namespace {

constexpr std::size_t batchRows = 512;
// At most 16 full batches wait, that is 8192 rows.
constexpr std::size_t maxBatches = 16;

}  // namespace

PacketRowsThread::PacketRowsThread(AnswerStream& answer) : answer_(answer)
{
    filling_.reserve(batchRows);
    thread_ = std::thread([this] { write(); });
}

PacketRowsThread::~PacketRowsThread()
{
    {
        std::lock_guard lock(mutex_);
        // The writer ends after the batch in its hands, finding the queue empty.
        batches_.clear();
        ended_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PacketRowsThread::add(data::Row&& row)
{
    filling_.push_back(std::move(row));
    if (filling_.size() == batchRows)
        handOn(false);
}

void PacketRowsThread::finish()
{
    handOn(true);
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}

void PacketRowsThread::handOn(bool last)
{
    std::unique_lock lock(mutex_);
    // done_ matters after a failure: nobody empties a full queue any more, and the wait would
    // never end.
    changed_.wait(lock, [this] { return batches_.size() < maxBatches || done_; });
    if (failure_)
        std::rethrow_exception(failure_);
    if (!filling_.empty())
        batches_.push_back(std::move(filling_));
    ended_ = last;
    changed_.notify_all();
    lock.unlock();
    filling_ = Batch();
    filling_.reserve(batchRows);
}

void PacketRowsThread::write()
{
    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !batches_.empty() || ended_; });
                // Ending waits for the queue to run dry, so batches handed on before finish() are
                // still written.
                if (batches_.empty())
                    break;
                batch = std::move(batches_.front());
                batches_.pop_front();
                changed_.notify_all();
            }
            for (const auto& row : batch)
                answer_.row(row);
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

}  // namespace rpc
