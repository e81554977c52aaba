/*
 * Runs conversions in a separate process, so that a crash costs one file and not the batch. On the
 * batch's side, run() starts a worker when there is none, sends it a job and answers its messages
 * until the job is done; a worker that fails is reaped, and the next run() starts another. On the
 * worker's side, runBatchWorker() loops over jobs until the socket closes. Memory is asked for in
 * between: the worker waits for "go" while the batch waits for its budget.
 */
#include "host/pict/archive/worker_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "host/pict/archive/worker_messages.h"
#include "host/pict/console/console.h"
#include "host/pict/conversion/partial_files.h"
#include "host/pict/threads/thread_pool.h"
#include "host/picture/proc_files.h"

extern char** environ;

namespace fs = std::filesystem;

// No process is started yet; the first run() does that.
WorkerProcess::WorkerProcess(std::string program, unsigned threads)
    : program_(std::move(program)), threads_(threads) {}

WorkerProcess::~WorkerProcess() {
  if (pid_ > 0) reap();
}

bool WorkerProcess::start(std::string* error) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    *error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  int child = ends[1];
  if (child == kWorkerSocket) {
    // dup2 onto itself would keep close-on-exec.
    child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kWorkerSocket + 1);
    ::close(ends[1]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 has no close-on-exec, so it alone of the pair survives in the worker. If
  // the worker also kept the batch's end, it would never see the socket close.
  posix_spawn_file_actions_adddup2(&actions, child, kWorkerSocket);
  const std::string threads = std::to_string(threads_);
  const std::string socket = std::to_string(kWorkerSocket);
  // The worker gets the socket's number and its thread count as text, and through environ the
  // batch's environment.
  char* argv[] = {program_.data(), const_cast<char*>("--batch-worker"),
                  const_cast<char*>(socket.c_str()), const_cast<char*>(threads.c_str()), nullptr};
  // posix_spawn() returns the error number and need not set errno, hence strerror(failed) below.
  const int failed = ::posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed == 0) noteChildProcess(pid_);
  ::close(child);
  if (failed != 0) {
    ::close(ends[0]);
    // Below 0 means no worker, which is what run() and the destructor test.
    pid_ = -1;
    *error = "cannot start a worker (" + program_ + "): " + std::strerror(failed);
    return false;
  }
  socket_ = ends[0];
  return true;
}

// Ends the worker, waits for it and says how it ended. The socket must be closed first: a worker
// waiting for its next job would otherwise never leave, and waitpid() would not return. Needs a
// running worker.
std::string WorkerProcess::reap() {
  ::close(socket_);  // the worker's loop ends when its socket does
  socket_ = -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  forgetChildProcess(pid_);
  pid_ = -1;
  if (WIFSIGNALED(status)) {
    return "the conversion crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return "the conversion's worker ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return "the conversion's worker ended";
}

// Blocks until the job is done or the worker is lost. Either way an entry comes back, with status
// failed and a message when the worker was lost or could not be started.
ReportEntry WorkerProcess::run(const ConvertJob& job, const BatchJobSettings& settings,
                               MemoryBudget& budget) {
  const auto begun = std::chrono::steady_clock::now();
  ReportEntry entry;
  entry.input = job.input;
  entry.output = job.output;
  entry.status = kFailed;
  if (pid_ < 0 && !start(&entry.message)) return entry;
  uint64_t held = 0;
  bool holding = false;
  WorkerMessage message;
  // From here on, answered is false as soon as a message cannot be sent, received or understood.
  bool answered = sendMessage(socket_, jobMessage(job, settings.skipExisting, settings.describe));
  while (answered && (answered = receiveMessage(socket_, &message))) {
    if (message.size() == 2 && (message[0] == "warning" || message[0] == "error")) {
      if (message[0] == "error") {
        console().error(message[1]);
      } else {
        console().warning(message[1]);
      }
    } else if (message.size() == 2 && message[0] == "need" && !holding) {
      held = std::strtoull(message[1].c_str(), nullptr, 10);
      // May wait for other conversions to finish; the worker has not been told to go and waits
      // too.
      budget.acquire(held);
      holding = true;
      answered = sendMessage(socket_, {"go"});
    } else {
      // Whatever is left must be a done message. A second "need" also lands here, is refused, and
      // ends the worker.
      answered = readDoneMessage(message, &entry);
      break;
    }
  }
  // Given back even when the worker died, or conversions waiting for the budget could wait for
  // ever.
  if (holding) budget.release(held);
  if (!answered) {
    // The worker is gone, or says what no worker says: it ends here.
    entry = ReportEntry{};
    entry.input = job.input;
    entry.output = job.output;
    entry.status = kFailed;
    // Once reap() returns the process has ended, so it can no longer write to the files removed
    // below.
    entry.message = reap();
    // The temporary output it was writing, named by its process.
    const fs::path folder = fs::path(job.output).parent_path();
    removeStalePartialFiles(folder.empty() ? "." : folder.string());
    // The worker's own timing is lost with it, so the batch's clock is used, including any wait
    // for memory.
    entry.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  }
  return entry;
}

namespace {

// A test's fault: the worker dies as a conversion that crashes while it
// writes, its output's temporary file left behind. (A sanitizer's handler
// of its own is set aside, so that the signal ends the worker as it would
// without one.)
[[noreturn]] void crashAsInConversion(const ConvertJob& job) {
  const fs::path folder = fs::path(job.output).parent_path();
  // mkstemp() replaces the six X's in place, so it needs a string it may change.
  std::string temporary = partialFilePattern(folder.empty() ? "." : folder.string()) + "XXXXXX";
  ::mkstemp(temporary.data());
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
  std::abort();
}

}  // namespace

int runBatchWorker(int socket, unsigned threads) {
  // The batch stopped or killed: its workers stop too, their temporaries
  // removed.
  removePartialFilesOnSignal();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::mutex sending;
  // The lock keeps the bytes of two forwarded lines from mixing when threads report at once.
  console().forwardTo([&](bool isError, const std::string& line) {
    std::lock_guard lock(sending);
    sendMessage(socket, {isError ? "error" : "warning", line});
  });
  ThreadPool pool(threads);
  const char* crashOn = std::getenv("PICT_TEST_CRASH_ON");
  WorkerMessage message;
  while (receiveMessage(socket, &message)) {
    ConvertJob job;
    BatchJobSettings settings;
    if (!readJobMessage(message, &job, &settings.skipExisting, &settings.describe)) return 1;
    job.png.pool = threads > 1 ? &pool : nullptr;
    // Only the file name is compared, not the folder.
    if (crashOn != nullptr && fs::path(job.input).filename() == crashOn) crashAsInConversion(job);
    bool lost = false;
    // Called by the job with the memory it needs, and returns only once the batch has answered
    // "go".
    const ReportEntry entry = runBatchJob(job, settings, [&](uint64_t bytes) {
      WorkerMessage go;
      lost = !sendMessage(socket, {"need", std::to_string(bytes)}) ||
             !receiveMessage(socket, &go) || go != WorkerMessage{"go"};
      if (lost) std::_Exit(1);  // the batch is gone: nothing to convert for
    });
    // The batch may take this as the end of the job, so it is the last thing sent for it.
    if (!sendMessage(socket, doneMessage(entry))) return 1;
  }
  return 0;
}

// Reads the link Linux keeps to the running program, so the answer depends on neither argv[0] nor
// PATH. An empty string means failure, with the reason in error.
std::string ownExecutable(std::string* error) {
  std::error_code failed;
  const fs::path self = fs::read_symlink("/proc/self/exe", failed);
  if (!failed) return self.string();
  *error = "pict's own executable cannot be found: " + procNeeded(failed);
  return "";
}
