/*
 * Keeps messages and a progress bar from mixing on standard error. The text of the bar last drawn
 * stays in bar_, so that print can erase it, write the message and draw it again, all under one
 * mutex. Errors and warnings go to forward_ instead when one is set.
 */
#include "host/pict/console/console.h"

#include <unistd.h>

#include <cstdio>

Console::Console() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void Console::error(const std::string& line) {
  if (forward_) return forward_(true, line);
  print(line);
}

void Console::warning(const std::string& line) {
  // Forwarded before the verbosity is looked at, which leaves that choice to the receiver.
  if (forward_) return forward_(false, line);
  if (verbosity_ != Verbosity::Quiet) print(line);
}

void Console::summary(const std::string& line) {
  if (verbosity_ != Verbosity::Quiet) print(line);
}

void Console::perFile(const std::string& line) {
  if (verbosity_ == Verbosity::Verbose) print(line);
}

void Console::print(const std::string& line) {
  std::lock_guard lock(mutex_);
  // "\r" and erase to the end of the line: the bar's line empty again.
  const bool overBar = terminal_ && !bar_.empty();
  std::fprintf(stderr, "%spict: %s\n", overBar ? "\r\033[K" : "", line.c_str());
  if (overBar) std::fputs(bar_.c_str(), stderr);
  std::fflush(stderr);
}

void Console::drawBar(const std::string& bar) {
  if (!terminal_ || verbosity_ == Verbosity::Quiet) return;
  std::lock_guard lock(mutex_);
  bar_ = bar;
  std::fprintf(stderr, "\r\033[K%s", bar_.c_str());
  std::fflush(stderr);
}

void Console::clearBar() {
  std::lock_guard lock(mutex_);
  if (terminal_ && !bar_.empty()) std::fputs("\r\033[K", stderr);
  // Forgotten as well as erased, or the next print would draw the bar again.
  bar_.clear();
  std::fflush(stderr);
}

Console& console() {
  static Console theConsole;
  return theConsole;
}
