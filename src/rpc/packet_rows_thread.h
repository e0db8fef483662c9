#pragma once
// The rows of an AnswerStream's open packet written by a thread of their own: the caller reads
// rows (from the database, say) and hands them on, and the thread encodes and sends them
// meanwhile, so that reading and encoding overlap. The rows pass in batches through a bounded
// queue. Only the thread touches the stream between construction and finish(); a failure of its
// writing (the connection gone) reaches the caller at its next add() or at finish().

#include "rpc/answer_stream.h"

#include "data/data_packet.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rpc {

class PacketRowsThread {
public:
    /// The stream's packet must be open (AnswerStream::beginPacket).
    explicit PacketRowsThread(AnswerStream& answer);
    ~PacketRowsThread();  ///< rows not written yet are dropped
    PacketRowsThread(const PacketRowsThread&) = delete;
    PacketRowsThread& operator=(const PacketRowsThread&) = delete;

    /// Waits while the thread is far behind.
    void add(data::Row&& row);
    /// Waits until every row is written; the stream is the caller's again.
    void finish();

private:
    using Batch = std::vector<data::Row>;
    AnswerStream& answer_;
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> batches_;
    bool ended_ = false;
    bool done_ = false;
    std::exception_ptr failure_;
    std::thread thread_;

    void handOn(bool last);
    void write();
};

}  // namespace rpc
