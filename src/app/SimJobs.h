// The simulator's worker processes: `blockhop sim --jobs N` forks N workers, hands each the next
// run index as it finishes one, and merges the results in run order, so the report is the one a
// single process makes. Needs fork(); builds without it (the browser) play every run in-process.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Simulator.h"

namespace game {

// A run's result with the worker's memory right after it, as sent back to the parent.
struct WorkerResult {
  int index = 0;
  RunResult run;
  long rssKiB = 0;
  long peakRssKiB = 0;
};

// One result as a frame's payload (fixed-width fields, doubles bit for bit) and back; Decode
// returns nothing for a payload of the wrong size.
std::string EncodeWorkerResult(const WorkerResult& result);
std::optional<WorkerResult> DecodeWorkerResult(const std::string& payload);

// Plays every run of `options` (its data already loaded) in `workers` forked processes, 2 or
// more and at most the runs; `progress` is called as each result comes in. A worker that
// throws or dies stops them all and throws, naming the run it was playing.
SimReport SimulateInWorkers(const SimOptions& options, int workers,
                            const std::function<void(const SimProgress&)>& progress);

}  // namespace game
