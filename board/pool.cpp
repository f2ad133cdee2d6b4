/*
 * Runs queued jobs on a fixed set of threads that share one lock and one condition. OfferJob
 * refuses when full or stopping; StopPool lets the jobs already queued run, then joins.
 */
#include "pool.h"

namespace board {

namespace {

void Work(WorkPool *pool) {
  std::unique_lock<std::mutex> hold(pool->lock);
  for (;;) {
    pool->wake.wait(hold, [pool] { return pool->stopping || !pool->jobs.empty(); });
    // Empty here means stopping, so a thread leaves only once the queue is drained.
    if (pool->jobs.empty()) return;
    std::function<void()> job = std::move(pool->jobs.front());
    pool->jobs.pop_front();
    pool->busy += 1;
    // Unlocked, so jobs run side by side and may offer others.
    hold.unlock();
    job();
    hold.lock();
    pool->busy -= 1;
  }
}

}  // namespace

void StartPool(WorkPool *pool, int threads, size_t bound) {
  pool->bound = bound;
  for (int i = 0; i < threads; i++) pool->threads.emplace_back(Work, pool);
}

bool OfferJob(WorkPool *pool, std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(pool->lock);
    if (pool->stopping || pool->jobs.size() >= pool->bound) return false;
    pool->jobs.push_back(std::move(job));
  }
  pool->wake.notify_one();
  return true;
}

size_t PoolLoad(WorkPool *pool) {
  std::lock_guard<std::mutex> hold(pool->lock);
  // Counts waiting and running jobs.
  return pool->jobs.size() + pool->busy;
}

void StopPool(WorkPool *pool) {
  {
    std::lock_guard<std::mutex> hold(pool->lock);
    pool->stopping = true;
  }
  pool->wake.notify_all();
  for (std::thread &thread : pool->threads) thread.join();
  pool->threads.clear();
}

}  // namespace board
