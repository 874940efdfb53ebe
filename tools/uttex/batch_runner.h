// Running one job per input file on several workers, each with a device of its own: the
// messages of each job are printed whole and in input order, so a batch reports the same text
// whatever the number of workers; on a terminal a progress line is kept up to date beneath them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "command_line.h"
#include "device.h"

namespace uttex {

struct BatchSettings {
  std::string command;     // names the tool's messages: "uttex COMMAND: ..."
  unsigned threads = 0;    // 0: one worker per processor core
  bool quiet = false;      // no progress line
};

// Where a job writes its messages: the job's own buffer inside a batch, stderr outside one.
FILE* Messages();

// The number of workers: one per processor core, at least one.
unsigned DefaultThreadCount();

// Reads --threads N (1 to 256) and --quiet; false when the next argument is neither.
bool ParseBatchOption(CommandLine& args, BatchSettings* settings);

// Runs job(i, device) for every i below count, `settings.threads` at a time (never more workers
// than jobs; one worker runs on the calling thread). A job returns false when its file failed.
// Returns the number of failed jobs, or -1 when no device could be made (said on stderr).
long RunBatch(size_t count, const BatchSettings& settings,
              const std::function<bool(size_t index, IDirect3DDevice9* device)>& job);

}  // namespace uttex
