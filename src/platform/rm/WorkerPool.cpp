/*
 * Splits a numbered job between the calling thread and a fixed set of SDL threads. Run publishes
 * the job under the mutex and raises round; a sleeping Loop wakes on the new round, runs the part
 * that matches its index and counts pending down, and Run returns once that reaches zero. The job,
 * parts and pending fields are shared, so one Run at a time may be in progress.
 */
#include "platform/rm/WorkerPool.h"

#include "platform/Log.h"

#include <SDL.h>

namespace rm {

WorkerPool::WorkerPool(int threads)
{
    mutex = SDL_CreateMutex();
    wake = SDL_CreateCond();
    finished = SDL_CreateCond();
    if (!mutex || !wake || !finished) {
        platform::DebugPrintf("WARNING: WorkerPool::WorkerPool() - no thread sync: %s\n", SDL_GetError());
        return;
    }
    // Sized before the first thread starts, because each thread holds a pointer into starts and
    // growing the vector later would move the elements.
    starts.resize(threads > 0 ? threads : 0);
    for (int i = 0; i < threads; ++i) {
        starts[i] = { this, i + 1 };
        SDL_Thread* thread = SDL_CreateThread(&WorkerPool::Main, "rm-prepare", &starts[i]);
        if (!thread) {
            platform::DebugPrintf("WARNING: WorkerPool::WorkerPool() - no thread: %s\n", SDL_GetError());
            break;
        }
        workers.push_back(thread);
    }
}

WorkerPool::~WorkerPool()
{
    if (mutex) {
        SDL_LockMutex(mutex);
        stop = true;
        SDL_CondBroadcast(wake);
        SDL_UnlockMutex(mutex);
    }
    for (SDL_Thread* thread : workers)
        SDL_WaitThread(thread, nullptr);
    if (finished)
        SDL_DestroyCond(finished);
    if (wake)
        SDL_DestroyCond(wake);
    if (mutex)
        SDL_DestroyMutex(mutex);
}

int WorkerPool::Main(void* data)
{
    Start* start = static_cast<Start*>(data);
    start->pool->Loop(start->index);
    return 0;
}

void WorkerPool::Loop(int index)
{
    uint64_t seen = 0;
    SDL_LockMutex(mutex);
    for (;;) {
        while (!stop && round == seen)
            SDL_CondWait(wake, mutex);
        if (stop)
            break;
        seen = round;
        // A worker without a part has still noted the round, or it would spin here. With 3 parts,
        // workers 1 and 2 run and pending starts at 2.
        if (index >= parts)
            continue;
        const std::function<void(int)>* work = job;
        SDL_UnlockMutex(mutex);
        (*work)(index);
        SDL_LockMutex(mutex);
        if (--pending == 0)
            SDL_CondSignal(finished);
    }
    SDL_UnlockMutex(mutex);
}

void WorkerPool::Run(int count, const std::function<void(int)>& work)
{
    if (count > Size())
        count = Size();
    if (count <= 1 || workers.empty()) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    SDL_LockMutex(mutex);
    job = &work;
    parts = count;
    pending = count - 1;
    ++round;
    SDL_CondBroadcast(wake);
    SDL_UnlockMutex(mutex);
    work(0);
    SDL_LockMutex(mutex);
    // The job belongs to the caller, so Run stays until the last worker has left it.
    while (pending > 0)
        SDL_CondWait(finished, mutex);
    job = nullptr;
    SDL_UnlockMutex(mutex);
}

} // namespace rm
