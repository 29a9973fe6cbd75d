#pragma once
#include <cstddef>
#include <functional>

// Runs step(0) to step(count - 1) on a few threads of their own, in no set
// order, while the calling thread calls `meanwhile` every few milliseconds
// and so keeps its window answering. Returns when all have run. The first
// exception that leaves a step stops the others' next steps and is thrown
// again here once every thread has ended.
void runStepsConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                          const std::function<void()>& meanwhile);
