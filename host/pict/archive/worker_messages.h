// What a batch and its worker processes say to each other over a socket:
// messages of strings, each a length and its bytes, so that any file name
// (newlines and all) passes.
//
//   batch to worker:  job FIELDS...     a conversion to run
//   worker to batch:  need BYTES        the memory it will hold; it waits for
//   batch to worker:  go
//   worker to batch:  done FIELDS...    its report line
#pragma once

#include <string>
#include <vector>

#include "host/pict/archive/report.h"
#include "host/pict/conversion/convert_job.h"

using WorkerMessage = std::vector<std::string>;

// False when the other end is gone.
bool sendMessage(int socket, const WorkerMessage& message);
bool receiveMessage(int socket, WorkerMessage* message);

WorkerMessage jobMessage(const ConvertJob& job, bool skipExisting, bool describe);
// False when the message is no job.
bool readJobMessage(const WorkerMessage& message, ConvertJob* job, bool* skipExisting,
                    bool* describe);

WorkerMessage doneMessage(const ReportEntry& entry);
bool readDoneMessage(const WorkerMessage& message, ReportEntry* entry);
