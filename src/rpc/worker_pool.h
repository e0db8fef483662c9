#pragma once
// A fixed set of threads that run the jobs handed to them, oldest first. The server's handlers
// run here and nowhere else, so the number of threads that reach the database (one connection
// per thread) stays what the server was given, however many connections are open.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rpc {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();  ///< runs the jobs already queued, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Queues a job and returns at once; the job must not throw.
    void post(std::function<void()> job);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;

    void work();
};

}  // namespace rpc
