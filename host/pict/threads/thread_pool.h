// One pool of threads for everything `pict` does at once: the files of a
// batch and the strips of each PNG being compressed, so that the machine is
// never asked for more threads than -j gives.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
 public:
  // `threads` counts the caller: threads - 1 workers, and the caller works
  // while it waits. The workers start with the first job or task, so a
  // conversion that gives the pool nothing to do starts no thread.
  explicit ThreadPool(unsigned threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  unsigned threads() const { return threads_; }

  // A whole job (a file); run by the workers, and by the caller of
  // waitFor, after the short tasks.
  void submitJob(std::function<void()> job);
  // A short task (a strip); run before any job.
  void submitTask(std::function<void()> task);

  // Whether jobs wait for a thread: then every thread has work already.
  bool jobsWaiting();

  // Runs queued work on the calling thread until `done` holds. A thread in
  // the middle of a job runs only short tasks here, so jobs never nest.
  void waitFor(const std::function<bool()>& done, bool insideJob);

 private:
  bool takeWork(bool tasksOnly, std::function<void()>* work);
  // Called with the lock held, before the first work is queued.
  void startWorkers();
  void finished();
  void workerLoop();

  std::mutex mutex_;
  std::condition_variable workToDo_;  // the workers wait here
  std::condition_variable changed_;   // waitFor waits here: work done, or a task to help with
  std::deque<std::function<void()>> tasks_;
  std::deque<std::function<void()>> jobs_;
  const unsigned threads_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};
