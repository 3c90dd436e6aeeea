#pragma once
// A few threads that share one job at a time with the caller: the GL back end prepares a pass's
// geometry on them. Without threads (none could be started) the caller does every part itself.

#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Thread;
struct SDL_mutex;
struct SDL_cond;

namespace rm {

class WorkerPool {
public:
    // Starts up to threads workers besides the caller.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The caller and the workers together.
    int Size() const { return static_cast<int>(workers.size()) + 1; }
    // Runs job(0) .. job(parts - 1), parts at most Size(): part 0 on the caller, the others on the
    // workers; returns when all are done.
    void Run(int parts, const std::function<void(int)>& job);

private:
    static int Main(void* data);
    void Loop(int index);
    std::vector<SDL_Thread*> workers;
    SDL_mutex* mutex = nullptr;
    SDL_cond* wake = nullptr;
    SDL_cond* finished = nullptr;
    const std::function<void(int)>* job = nullptr;
    int parts = 0;
    int pending = 0;
    uint64_t round = 0;
    bool stop = false;
    struct Start {
        WorkerPool* pool;
        int index;
    };
    std::vector<Start> starts;
};

} // namespace rm
