// A fixed number of worker threads taking jobs from a queue of bounded
// length: a job offered to a full queue is refused at once, so that the
// work waiting, and the memory it holds, never grows past the bound.
#ifndef VORTANA_BOARD_POOL_H
#define VORTANA_BOARD_POOL_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

struct WorkPool {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  size_t bound = 0;
  size_t busy = 0;  // jobs being worked on
  bool stopping = false;
  std::vector<std::thread> threads;
};

void StartPool(WorkPool *pool, int threads, size_t bound);
// False when the queue is full (or the pool stops): the job is not taken.
bool OfferJob(WorkPool *pool, std::function<void()> job);
// Jobs waiting and being worked on.
size_t PoolLoad(WorkPool *pool);
// Lets the jobs taken finish, then ends the threads.
void StopPool(WorkPool *pool);

}  // namespace board

#endif
