// An output file that appears only when it is complete: written under a
// temporary name beside its target and moved into place at the end, never
// over an existing file unless asked to.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "host/pict/conversion/partial_files.h"

// The file-creation mask; the first call must come before any thread starts.
mode_t processUmask();

class OutputFile {
 public:
  // `target` is a path, or "-" for standard output.
  OutputFile(std::string target, bool overwrite);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file; false with a message when the target exists
  // (and may not be overwritten) or nothing can be created there.
  bool open(std::string* error);
  const std::string& temporaryPath() const { return temporary_; }
  // The temporary file's descriptor, as mkstemp opened it: outputs are
  // written through it, never through a second open.
  int descriptor() const { return descriptor_; }
  // A kernel file name for the module that writes to the temporary file
  // through its open descriptor: the file already exists, so there is
  // nothing to create or truncate again (closing a file truncated on open
  // makes some file systems flush it at once).
  const std::string& moduleName();
  // Puts the finished file in place (or copies it to standard output).
  bool commit(std::string* error);

 private:
  std::string target_;
  bool overwrite_;
  std::string temporary_;
  int descriptor_ = -1;
  std::string view_;
  bool committed_ = false;
  std::unique_ptr<PartialFile> noted_;  // for the signal handler
};
