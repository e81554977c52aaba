/*
 * Runs queued work on lazily started workers and on threads that wait in waitFor. Both kinds of
 * thread draw from the same two queues through takeWork, tasks first, and run the work without the
 * lock, so work may queue more. After each piece, finished wakes the waiters to test their
 * condition again.
 */
#include "host/pict/threads/thread_pool.h"

ThreadPool::ThreadPool(unsigned threads) : threads_(threads == 0 ? 1 : threads) {}

void ThreadPool::startWorkers() {
  if (!workers_.empty()) return;
  for (unsigned t = 1; t < threads_; ++t) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workToDo_.notify_all();
  // Workers leave only once both queues are empty, so the join also waits for work still queued.
  for (std::thread& worker : workers_) worker.join();
}

void ThreadPool::submitJob(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    startWorkers();
    jobs_.push_back(std::move(job));
  }
  workToDo_.notify_one();
}

void ThreadPool::submitTask(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    startWorkers();
    tasks_.push_back(std::move(task));
  }
  workToDo_.notify_one();
  // Threads in waitFor sleep on the other condition and can help with a task, so they are woken
  // too.
  changed_.notify_all();
}

bool ThreadPool::jobsWaiting() {
  std::lock_guard lock(mutex_);
  return !jobs_.empty();
}

// Called with the lock held.
bool ThreadPool::takeWork(bool tasksOnly, std::function<void()>* work) {
  if (!tasks_.empty()) {
    *work = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
  }
  if (!tasksOnly && !jobs_.empty()) {
    *work = std::move(jobs_.front());
    jobs_.pop_front();
    return true;
  }
  return false;
}

void ThreadPool::finished() {
  // Taking the lock orders the work's effects before any waiter's check.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

void ThreadPool::workerLoop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      workToDo_.wait(lock, [&] { return stopping_ || !tasks_.empty() || !jobs_.empty(); });
      if (!takeWork(false, &work)) return;  // stopping, nothing left
    }
    work();
    finished();
  }
}

void ThreadPool::waitFor(const std::function<bool()>& done, bool insideJob) {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock,
                    [&] { return done() || !tasks_.empty() || (!insideJob && !jobs_.empty()); });
      // The condition runs with mutex_ held, so it must not call the pool's locking methods, such
      // as jobsWaiting.
      if (done()) return;
      if (!takeWork(insideJob, &work)) continue;
    }
    work();
    finished();
  }
}
