// pict's messages on standard error. Errors are always shown; warnings and
// summaries unless --quiet; a line a file with --verbose. A progress bar's
// line, when standard error is a terminal, is cleared before any message
// and drawn again after it, so that no message lands inside the bar.
#pragma once

#include <functional>
#include <mutex>
#include <string>

enum class Verbosity { Quiet, Normal, Verbose };

class Console {
 public:
  Console();

  void setVerbosity(Verbosity verbosity) { verbosity_ = verbosity; }
  Verbosity verbosity() const { return verbosity_; }

  // Each prints "pict: " and the line, on any thread.
  void error(const std::string& line);
  void warning(const std::string& line);  // not with --quiet
  void summary(const std::string& line);  // not with --quiet
  void perFile(const std::string& line);  // with --verbose only

  // A batch's worker process hands its errors and warnings to the batch,
  // which shows them beside its bar (or not, with --quiet), rather than
  // printing them itself.
  using Forward = std::function<void(bool isError, const std::string& line)>;
  void forwardTo(Forward forward) { forward_ = std::move(forward); }

  // The bar's text, drawn on the terminal's last line until cleared.
  void drawBar(const std::string& bar);
  void clearBar();

 private:
  void print(const std::string& line);

  std::mutex mutex_;
  Verbosity verbosity_ = Verbosity::Normal;
  bool terminal_;
  std::string bar_;
  Forward forward_;
};

// The process's one console: standard error is one, whatever the thread.
Console& console();
