#include "encode/entity_batch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "encode/parallel_runs.h"

namespace tessaro::dxfenc {

namespace {

// Entities per run: small enough to share a few thousand entities among the threads, large
// enough that handing out runs costs nothing next to writing them.
constexpr size_t kRunSize = 512;

// What one run wrote.
struct RunOutput {
  DxfWriter text;
  std::vector<SolidNote> solids;
  std::vector<ClipNote> clips;
  size_t largeAcis = 0;
  size_t missingAcis = 0;
  R12Counts r12;
};

void writeInOrder(EncodeContext& ctx, std::span<const EntityPtr> entities, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) encodeEntity(ctx, *entities[i], entities[i]->handle.str());
}

void addCounts(R12Counts& to, const R12Counts& from) {
  to.xlines += from.xlines;
  to.ellipses += from.ellipses;
  to.unsupported += from.unsupported;
  to.solids += from.solids;
}

}  // namespace

void encodeEntitiesInOrder(EncodeContext& ctx, std::span<const EntityPtr> entities,
                           unsigned threads) {
  const size_t n = entities.size();
  const size_t runs = (n + kRunSize - 1) / kRunSize;
  if (threads < 2 || runs < 2) {
    writeInOrder(ctx, entities, 0, n);
    return;
  }
  auto first = [](size_t run) { return run * kRunSize; };
  auto last = [n](size_t run) { return std::min(n, (run + 1) * kRunSize); };

  // The first sub-object handle of every run, and the one after the last run.
  std::vector<unsigned long long> poolStart(runs + 1, 0);
  if (ctx.pool) {
    std::vector<unsigned long long> counts(runs, 0);
    forEachRun(runs, threads, [&](size_t r) {
      for (size_t i = first(r); i < last(r); ++i) counts[r] += poolHandlesTaken(*entities[i]);
    });
    poolStart[0] = ctx.pool->next();
    for (size_t r = 0; r < runs; ++r) poolStart[r + 1] = poolStart[r] + counts[r];
  }

  // Every run starts from the context as it is, without the notes written so far.
  EncodeContext blank = ctx;
  blank.solids.clear();
  blank.clips.clear();
  blank.largeAcis = blank.missingAcis = 0;
  blank.r12 = {};
  std::mutex acisMutex;
  if (ctx.solidAcis)
    blank.solidAcis = [&acisMutex, acis = ctx.solidAcis](const SolidBody& body) {
      std::lock_guard<std::mutex> lock(acisMutex);
      return acis(body);
    };

  DxfWriter& out = *ctx.w;
  const size_t startSize = out.size();
  std::vector<RunOutput> outputs(runs);
  std::vector<std::atomic<bool>> done(runs);
  std::atomic<bool> miscounted{false};
  // Written runs are appended in order by whichever thread gets the lock; their buffers are
  // then handed to later runs, so that the memory is touched once.
  std::mutex joinMutex, spareMutex;
  size_t joined = 0;
  std::vector<DxfWriter> spare;
  auto join = [&](bool wait) {
    std::unique_lock<std::mutex> lock(joinMutex, std::defer_lock);
    if (wait)
      lock.lock();
    else if (!lock.try_lock())
      return;
    for (; joined < runs && done[joined].load(std::memory_order_acquire); ++joined) {
      DxfWriter& text = outputs[joined].text;
      out.append(text.text());
      text.truncate(0);
      std::lock_guard<std::mutex> spareLock(spareMutex);
      spare.push_back(std::move(text));
    }
  };

  forEachRun(runs, threads, [&](size_t r) {
    RunOutput& result = outputs[r];
    {
      std::lock_guard<std::mutex> lock(spareMutex);
      if (!spare.empty()) {
        result.text = std::move(spare.back());
        spare.pop_back();
      }
    }
    EncodeContext run = blank;
    run.w = &result.text;
    HandlePool pool(poolStart[r], poolStart[r + 1] - poolStart[r]);
    if (ctx.pool) run.pool = &pool;
    writeInOrder(run, entities, first(r), last(r));
    if (ctx.pool && pool.next() != poolStart[r + 1]) miscounted = true;
    result.solids = std::move(run.solids);
    result.clips = std::move(run.clips);
    result.largeAcis = run.largeAcis;
    result.missingAcis = run.missingAcis;
    result.r12 = run.r12;
    done[r].store(true, std::memory_order_release);
    join(false);
  });
  join(true);

  if (miscounted) {
    // An entity took another number of sub-object handles than it was counted for: the
    // handles of later runs would be off, so the list is written again on this thread.
    out.truncate(startSize);
    writeInOrder(ctx, entities, 0, n);
    return;
  }
  for (RunOutput& r : outputs) {
    ctx.solids.insert(ctx.solids.end(), std::make_move_iterator(r.solids.begin()),
                      std::make_move_iterator(r.solids.end()));
    ctx.clips.insert(ctx.clips.end(), std::make_move_iterator(r.clips.begin()),
                     std::make_move_iterator(r.clips.end()));
    ctx.largeAcis += r.largeAcis;
    ctx.missingAcis += r.missingAcis;
    addCounts(ctx.r12, r.r12);
  }
  if (ctx.pool) ctx.pool->skipTo(poolStart[runs]);
}

}  // namespace tessaro::dxfenc
