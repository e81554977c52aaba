#include "host/pict/conversion/partial_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr char kPrefix[] = ".pict-partial-";
// mkstemp's six characters.
constexpr size_t kUniqueLength = 6;

// The slots the signal handler reads: a state word, then the path. A slot
// is taken by turning Free into Writing, published as Noted once its path
// is complete, and given back as Free; the handler removes Noted paths
// only, so it never reads a path being written.
enum SlotState : int { kFree = 0, kWriting = 1, kNoted = 2 };
constexpr int kSlots = 256;
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The child processes the handler stops and waits for (0: a free slot).
constexpr int kChildSlots = 1024;
std::atomic<pid_t> children[kChildSlots];

void removeNotedAndExit(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kNoted) ::unlink(slot.path);
  }
  for (std::atomic<pid_t>& child : children) {
    const pid_t pid = child.load(std::memory_order_acquire);
    if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  ::_exit(128 + signal);
}

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace

std::string partialFilePattern(const std::string& directory) {
  return directory + "/" + kPrefix + hostName() + "-" + std::to_string(::getpid()) + "-";
}

void removePartialFilesOnSignal() {
  struct sigaction action {};
  action.sa_handler = &removeNotedAndExit;
  sigemptyset(&action.sa_mask);
  // While the handler runs, the other signals wait: it exits anyway.
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    struct sigaction previous {};
    // A signal the caller ignored (nohup, a shell's background job) stays
    // ignored; SIGPIPE then shows as a failed write instead.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void noteChildProcess(pid_t child) {
  for (std::atomic<pid_t>& slot : children) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, child, std::memory_order_release)) return;
  }
}

void forgetChildProcess(pid_t child) {
  for (std::atomic<pid_t>& slot : children) {
    pid_t expected = child;
    if (slot.compare_exchange_strong(expected, 0, std::memory_order_release)) return;
  }
}

PartialFile::PartialFile(const std::string& path) : slot_(-1) {
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) {
      std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
      slots[i].state.store(kNoted, std::memory_order_release);
      slot_ = i;
      return;
    }
  }
}

PartialFile::~PartialFile() {
  if (slot_ >= 0) slots[slot_].state.store(kFree, std::memory_order_release);
}

namespace {

// The process of a temporary's name when it was made on this machine:
// ".pict-partial-HOST-PID-XXXXXX"; 0 otherwise (another machine's, or
// another kind of name).
long processOf(const std::string& name, const std::string& host) {
  const std::string start = kPrefix + host + "-";
  if (name.compare(0, start.size(), start) != 0) return 0;
  if (name.size() < start.size() + kUniqueLength + 2) return 0;
  const std::string middle =
      name.substr(start.size(), name.size() - start.size() - kUniqueLength - 1);
  if (name[name.size() - kUniqueLength - 1] != '-' || middle.empty() ||
      middle.find_first_not_of("0123456789") != std::string::npos || middle.size() > 9) {
    return 0;
  }
  return std::stol(middle);
}

}  // namespace

int removeStalePartialFiles(const std::string& directory) {
  DIR* folder = ::opendir(directory.c_str());
  if (folder == nullptr) return 0;
  const std::string host = hostName();
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    const long process = processOf(name, host);
    if (process <= 0 || process == long(::getpid())) continue;
    // A process that no longer exists left it; a live one (EPERM
    // included) is still writing it.
    if (::kill(pid_t(process), 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(::dirfd(folder), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(folder);
  return removed;
}
