// Temporary output files in progress, which a run never leaves behind: an
// interrupting signal (SIGINT, SIGTERM, SIGHUP, and SIGPIPE from a closed
// pipe) removes them before the process exits, and a run into an output
// folder first removes the stale ones a killed run of this machine left.
#pragma once

#include <sys/types.h>

#include <string>

// The start of every temporary output's name in `directory`:
// ".pict-partial-HOST-PID-", then six characters of mkstemp.
std::string partialFilePattern(const std::string& directory);

// Installs the signal handlers; called once, before any thread starts.
// On one of the signals the temporaries in progress are removed and the
// process exits with status 128 + the signal's number (130, 143, 129, 141).
void removePartialFilesOnSignal();

// A temporary in progress: noted while it lives, removed by the signal
// handler. Paths longer than the handler's slots hold are not noted.
class PartialFile {
 public:
  explicit PartialFile(const std::string& path);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

 private:
  int slot_;
};

// A child process writing temporaries of its own (a batch's worker), noted
// while it runs: on one of the signals it is stopped (SIGTERM, on which it
// removes its temporaries) and waited for before this process exits, so
// that nothing is left when the run has ended.
void noteChildProcess(pid_t child);
void forgetChildProcess(pid_t child);

// Removes the temporaries in `directory` that a run on this machine left
// when it was killed: named by partialFilePattern with a process that no
// longer exists. Returns how many were removed.
int removeStalePartialFiles(const std::string& directory);
