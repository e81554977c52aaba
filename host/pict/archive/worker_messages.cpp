/*
 * Carries conversions and their results between processes as lists of strings. sendMessage() and
 * receiveMessage() handle the framing; the job and done functions turn structures into fields and
 * back purely by position. A field added to one side therefore needs the same place on the other,
 * and a new count. Numbers travel as decimal text.
 */
#include "host/pict/archive/worker_messages.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "host/pict/archive/batch_job.h"
#include "host/picture/picture.h"

namespace {

// A stream socket may take only part of the data, so this goes on from where the last call
// stopped.
bool sendAll(int socket, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // No SIGPIPE when the other end has died: the failure is the answer.
    const ssize_t sent = ::send(socket, at, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    size -= size_t(sent);
  }
  return true;
}

// A recv() of 0 means the other end has closed. That is a failure here even between messages, and
// it is how a reader learns that no more will come.
bool receiveAll(int socket, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::recv(socket, at, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= size_t(got);
  }
  return true;
}

// Fields kept apart: the message's words after its first.
constexpr size_t kJobFields = 19;
// The first word is not counted, so a done message has 13 strings.
constexpr size_t kDoneFields = 12;

// An absent value travels as an empty string, which readOptionalNumber() turns back into an absent
// one; 0 travels as "0".
std::string optionalNumber(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : "";
}

std::optional<int32_t> readOptionalNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

long long number(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

// The report's statuses are three constants, compared by address.
const char* statusNamed(const std::string& name) {
  // Returns the constant and not the text received: an entry holds only a pointer, and the
  // message's strings are soon overwritten.
  for (const char* status : {kConverted, kSkipped, kFailed}) {
    if (name == status) return status;
  }
  // A status this side does not know counts as a failure.
  return kFailed;
}

// The kinds' names are constants too.
const char* kindNamed(const std::string& name) {
  for (PictureKind kind : {PictureKind::Pixels, PictureKind::QuickTime, PictureKind::Drawing}) {
    if (name == pictureKindName(kind)) return pictureKindName(kind);
  }
  return nullptr;
}

}  // namespace

// The count of fields comes first, then each field's length and bytes, with the lengths as 32-bit
// numbers in the machine's own byte order, so both ends must run on the same kind of machine.
// {"go"} is 10 bytes: 4 for the count 1, 4 for the length 2, and the two letters.
bool sendMessage(int socket, const WorkerMessage& message) {
  std::string bytes;
  auto put = [&](uint32_t n) { bytes.append(reinterpret_cast<const char*>(&n), sizeof n); };
  put(uint32_t(message.size()));
  for (const std::string& field : message) {
    put(uint32_t(field.size()));
    bytes += field;
  }
  return sendAll(socket, bytes.data(), bytes.size());
}

bool receiveMessage(int socket, WorkerMessage* message) {
  // A bound on what either side sends: a few paths and numbers.
  constexpr uint32_t kLongestField = 1 << 20;
  // A job has 20 strings and a done message 13, so there is room to grow.
  constexpr uint32_t kMostFields = 64;
  uint32_t count = 0;
  // Checked before anything is allocated, so that a garbled count or length cannot ask for
  // gigabytes. After a false the stream may stand in the middle of a message, and the socket
  // cannot be read further.
  if (!receiveAll(socket, &count, sizeof count) || count > kMostFields) return false;
  message->assign(count, "");
  for (std::string& field : *message) {
    uint32_t size = 0;
    if (!receiveAll(socket, &size, sizeof size) || size > kLongestField) return false;
    field.resize(size);
    if (size > 0 && !receiveAll(socket, field.data(), size)) return false;
  }
  return true;
}

// The order here is the format: readJobMessage() reads the same places by number. The PNG thread
// pool is left out, since a pointer means nothing in another process; the worker sets its own.
WorkerMessage jobMessage(const ConvertJob& job, bool skipExisting, bool describe) {
  return {"job",
          job.input,
          job.output,
          std::to_string(int(job.inputFormat)),
          std::to_string(int(job.outputFormat)),
          std::to_string(job.depth),
          job.force ? "1" : "0",
          std::to_string(job.jpegQuality),
          std::to_string(job.png.level),
          std::to_string(job.png.stripBytes),
          std::to_string(job.background[0]),
          std::to_string(job.background[1]),
          std::to_string(job.background[2]),
          std::to_string(job.dpi),
          std::to_string(job.maxPixels),
          job.skipNonPicture ? "1" : "0",
          std::to_string(job.contained),
          job.containedLabel,
          skipExisting ? "1" : "0",
          describe ? "1" : "0"};
}

bool readJobMessage(const WorkerMessage& m, ConvertJob* job, bool* skipExisting, bool* describe) {
  // The exact size is checked first, which makes every index below valid.
  if (m.size() != kJobFields + 1 || m[0] != "job") return false;
  job->input = m[1];
  job->output = m[2];
  job->inputFormat = Format(number(m[3]));
  job->outputFormat = Format(number(m[4]));
  job->depth = int(number(m[5]));
  job->force = m[6] == "1";
  job->jpegQuality = int(number(m[7]));
  job->png.level = int(number(m[8]));
  job->png.stripBytes = size_t(number(m[9]));
  job->background = {uint8_t(number(m[10])), uint8_t(number(m[11])), uint8_t(number(m[12]))};
  job->dpi = int(number(m[13]));
  job->maxPixels = number(m[14]);
  job->skipNonPicture = m[15] == "1";
  job->contained = int(number(m[16]));
  job->containedLabel = m[17];
  *skipExisting = m[18] == "1";
  *describe = m[19] == "1";
  return true;
}

// The input and output paths are not sent back: WorkerProcess::run() has them in its entry
// already.
WorkerMessage doneMessage(const ReportEntry& entry) {
  return {"done",
          entry.status,
          entry.message,
          optionalNumber(entry.width),
          optionalNumber(entry.height),
          optionalNumber(entry.depth),
          entry.compression,
          entry.kind == nullptr ? "" : entry.kind,
          optionalNumber(entry.operations),
          std::to_string(entry.bytesIn),
          std::to_string(entry.bytesOut),
          std::to_string(entry.seconds),
          entry.skippedBecause};
}

// Fills in only what the worker reports and leaves the entry's input, output and picture as they
// were.
bool readDoneMessage(const WorkerMessage& m, ReportEntry* entry) {
  if (m.size() != kDoneFields + 1 || m[0] != "done") return false;
  entry->status = statusNamed(m[1]);
  entry->message = m[2];
  entry->width = readOptionalNumber(m[3]);
  entry->height = readOptionalNumber(m[4]);
  entry->depth = readOptionalNumber(m[5]);
  entry->compression = m[6];
  entry->kind = kindNamed(m[7]);
  entry->operations = readOptionalNumber(m[8]);
  entry->bytesIn = uint64_t(number(m[9]));
  entry->bytesOut = uint64_t(number(m[10]));
  // std::to_string() wrote six decimals, more than the four the report prints.
  entry->seconds = std::strtod(m[11].c_str(), nullptr);
  entry->skippedBecause = m[12];
  return true;
}
