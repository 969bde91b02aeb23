/*
 * Runs queued jobs on threads that are started on demand and then reused. Run queues a job and
 * wakes an idle worker or starts a thread, Work loops taking jobs in order, and StopAndJoin ends
 * that loop; jobs_, idle_ and stopping_ are touched only under mutex_.
 */
#include "wininet/IoWorkers.h"

#include <system_error>

namespace wininet {

IoWorkers::~IoWorkers() {
    for (std::thread& thread : threads_) {
        if (thread.joinable())
            thread.detach();
    }
}

bool IoWorkers::Run(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return false;
    jobs_.push_back(std::move(job));
    // idle_ still counts a worker that was notified but has not woken: with one such worker and
    // two queued jobs, 1 >= 2 fails and a new thread is started.
    if (idle_ >= jobs_.size()) {
        wake_.notify_one();
        return true;
    }
    try {
        threads_.emplace_back([self = shared_from_this()] { self->Work(); });
    } catch (const std::system_error&) {
        // No new thread: a busy worker takes the job when it is free, if there is one.
        if (threads_.empty()) {
            jobs_.pop_back();
            return false;
        }
    }
    return true;
}

void IoWorkers::StopAndJoin() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
        wake_.notify_all();
    }
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void IoWorkers::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        // Drops the job's captures, perhaps the last reference to their owner, while the lock is
        // free.
        job = nullptr;
        lock.lock();
    }
}

}  // namespace wininet
