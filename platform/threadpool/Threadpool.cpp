#include "threadpool/Threadpool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "winbase/WinBase.h"

struct TP_WORK {
    PTP_WORK_CALLBACK callback = nullptr;
    PVOID context = nullptr;
    int running = 0;
    bool closed = false;
};

namespace {

// Threads run the queued submissions in order. The threads are created with the first
// live work object and joined when the last one is gone. The pool is built when the library
// loads, so it outlives the function-local statics that close their work objects at unload;
// threads still running then (a work object never closed) are stopped and joined.
class Pool {
public:
    static Pool& Instance();

    ~Pool() {
        std::vector<std::thread> remaining;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                *stop_ = true;
            wake_.notify_all();
            remaining.swap(threads_);
        }
        JoinOrDetach(remaining);
    }

    PTP_WORK Create(PTP_WORK_CALLBACK callback, PVOID context) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (live_ == 0 && !StartLocked())
            return nullptr;
        auto* work = new TP_WORK;
        work->callback = callback;
        work->context = context;
        ++live_;
        return work;
    }

    void Submit(PTP_WORK work) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (work->closed)
            return;
        queue_.push_back(work);
        wake_.notify_one();
    }

    void Wait(PTP_WORK work, bool cancelPending) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cancelPending)
            queue_.erase(std::remove(queue_.begin(), queue_.end(), work), queue_.end());
        idle_.wait(lock, [&] { return work->running == 0 && (cancelPending || !Queued(work)); });
    }

    void Close(PTP_WORK work) {
        std::vector<std::thread> finished;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work->closed = true;
            if (work->running == 0 && !Queued(work))
                ReleaseLocked(work, finished);
        }
        JoinOrDetach(finished);
    }

private:
    static constexpr int kThreads = 2;

    bool Queued(PTP_WORK work) const { return std::find(queue_.begin(), queue_.end(), work) != queue_.end(); }

    // Each generation of threads has its own stop flag, so that threads being joined never
    // see a later generation's start.
    // False when not even one thread could be started.
    bool StartLocked() {
        stop_ = std::make_shared<bool>(false);
        try {
            for (int k = 0; k < kThreads; ++k)
                threads_.emplace_back([this, stop = stop_] { Run(*stop); });
        } catch (const std::system_error&) {
            if (threads_.empty())
                return false;
        }
        return true;
    }

    // Frees a closed, idle work object; the last one stops the threads (handed to the caller
    // to join outside the lock).
    void ReleaseLocked(PTP_WORK work, std::vector<std::thread>& finished) {
        delete work;
        if (--live_ == 0) {
            *stop_ = true;
            wake_.notify_all();
            finished.swap(threads_);
        }
    }

    static void JoinOrDetach(std::vector<std::thread>& threads) {
        for (std::thread& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();  // the last close came from one of the pool's own callbacks
            else
                thread.join();
        }
    }

    void Run(const bool& stop) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop || !queue_.empty(); });
            if (stop)
                return;
            PTP_WORK work = queue_.front();
            queue_.pop_front();
            ++work->running;
            lock.unlock();
            try {
                work->callback(nullptr, work->context, work);
            } catch (...) {
                OutputDebugStringA("threadpool: a work callback threw; the exception was dropped\n");
            }
            lock.lock();
            --work->running;
            idle_.notify_all();
            if (work->closed && work->running == 0 && !Queued(work)) {
                std::vector<std::thread> finished;
                ReleaseLocked(work, finished);
                lock.unlock();
                JoinOrDetach(finished);
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<PTP_WORK> queue_;
    std::vector<std::thread> threads_;
    std::shared_ptr<bool> stop_;
    int live_ = 0;
};

Pool g_pool;

Pool& Pool::Instance() {
    return g_pool;
}

}  // namespace

PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, PVOID context, PTP_CALLBACK_ENVIRON environment) {
    if (!callback || environment) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PTP_WORK work = Pool::Instance().Create(callback, context);
    if (!work)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return work;
}

void SubmitThreadpoolWork(PTP_WORK work) {
    if (work)
        Pool::Instance().Submit(work);
}

void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL cancelPending) {
    if (work)
        Pool::Instance().Wait(work, cancelPending != FALSE);
}

void CloseThreadpoolWork(PTP_WORK work) {
    if (work)
        Pool::Instance().Close(work);
}
