/*
 * Runs a batch of jobs across worker threads and reports their results. Each worker has a device
 * of its own and takes job indices from a shared atomic counter until they run out. While a job
 * runs, a thread-local stream that Messages() returns gathers its output in memory. Reporter
 * writes those texts to stderr in input order as soon as every earlier job has finished, with a
 * progress line only when stderr is a terminal. RunBatch returns the count of failed jobs, or -1
 * when a device can't be made.
 */
#include "batch_runner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "names.h"
#include "texture_options.h"

namespace uttex {
namespace {

// Upper bound for --threads and for the default count.
constexpr unsigned kMaxThreads = 256;

// Per thread, and set only while a job runs, so each worker's messages go to that worker's own
// job.
thread_local FILE* t_messages = nullptr;

// A job's messages, gathered in memory while it runs.
class MessageBuffer {
 public:
  // open_memstream grows data_ and size_ as the job writes. If it fails, file_ is null and
  // messages go to stderr.
  MessageBuffer() : file_(open_memstream(&data_, &size_)) { t_messages = file_; }
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;
  ~MessageBuffer() {
    Close();
    std::free(data_);
  }
  // Ends the job's messages and returns them.
  std::string Take() {
    // Closing flushes the stream, so data_ and size_ then hold all the text; the later Close from
    // the destructor finds file_ null.
    Close();
    return data_ ? std::string(data_, size_) : std::string();
  }

 private:
  void Close() {
    // Resets the thread's stream only if it is still this buffer's.
    if (t_messages == file_) t_messages = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// Prints the jobs' messages in input order as they become known, and the progress line.
class Reporter {
 public:
  Reporter(std::string command, size_t count, bool progress)
      : command_(std::move(command)), texts_(count), progress_(progress) {}

  // Under the lock, stores the text and then prints every stored text from next_ on until the
  // first job not yet finished, e.g. if job 2 ends before 0 and 1, it is printed when 1 ends.
  // "\r\033[K" first erases the progress line. The progress line has no newline and is not printed
  // after the last job, so the terminal is left clean.
  void Finished(size_t index, bool ok, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (!ok) ++failed_;
    texts_[index] = std::move(text);
    std::string out = progress_ ? "\r\033[K" : "";
    while (next_ < texts_.size() && texts_[next_]) out += *texts_[next_++];
    if (progress_ && done_ < texts_.size()) {
      out += "uttex " + command_ + ": " + std::to_string(done_) + " of " +
             std::to_string(texts_.size()) + " files done";
      if (failed_) out += ", " + std::to_string(failed_) + " failed";
    }
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
  }

  long failed() const { return static_cast<long>(failed_); }

 private:
  std::mutex mutex_;
  std::string command_;
  // Empty until a job finishes, which tells an unfinished job from one with no messages.
  std::vector<std::optional<std::string>> texts_;
  size_t next_ = 0;
  size_t done_ = 0;
  size_t failed_ = 0;
  bool progress_;
};

}  // namespace

FILE* Messages() { return t_messages ? t_messages : stderr; }

unsigned DefaultThreadCount() {
  // hardware_concurrency may return 0, so the count is kept to at least 1.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

bool ParseBatchOption(CommandLine& args, BatchSettings* settings) {
  std::string value;
  if (args.Flag("--quiet")) {
    settings->quiet = true;
  } else if (args.Option("--threads", &value)) {
    UINT threads = 0;
    if (ParseUnsigned(value, &threads) && threads >= 1 && threads <= kMaxThreads)
      settings->threads = threads;
    else
      args.BadValue("--threads", value, "a count of workers from 1 to 256");
  } else {
    return false;
  }
  return true;
}

long RunBatch(size_t count, const BatchSettings& settings,
              const std::function<bool(size_t, IDirect3DDevice9*)>& job) {
  // No more workers than jobs, and at least one, e.g. 3 files with 8 threads use 3, and 0 files
  // use 1.
  const unsigned threads = static_cast<unsigned>(std::min<size_t>(
      std::max<size_t>(count, 1), settings.threads ? settings.threads : DefaultThreadCount()));
  // Every worker draws on a device of its own: a device is not shared between threads.
  std::vector<std::unique_ptr<Device>> devices;
  for (unsigned i = 0; i < threads; ++i) {
    devices.push_back(std::make_unique<Device>());
    if (const HRESULT hr = devices.back()->Create(); FAILED(hr)) {
      std::fprintf(stderr, "uttex %s: no device (%s)\n", settings.command.c_str(),
                   ResultName(hr).c_str());
      return -1;
    }
  }
  // A progress line only for someone watching, and only when there is progress to show.
  const bool progress = !settings.quiet && count > 1 && isatty(STDERR_FILENO);
  Reporter reporter(settings.command, count, progress);
  std::atomic<size_t> next{0};
  auto work = [&](IDirect3DDevice9* device) {
    // fetch_add hands each index to exactly one worker; a worker stops once the counter passes
    // count.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      // Made before the job runs, so Messages() inside the job writes into this buffer.
      MessageBuffer messages;
      const bool ok = job(i, device);
      reporter.Finished(i, ok, messages.Take());
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works as the first worker, so only threads minus 1 new threads start.
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work, devices[i]->get());
  work(devices[0]->get());
  for (std::thread& worker : workers) worker.join();
  return reporter.failed();
}

}  // namespace uttex
