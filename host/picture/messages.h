// What each result of the module means, in words for the user.
#pragma once

#include <cstdint>
#include <string>

#include "base/host_records.h"

// Why fltInfo did not describe a file.
std::string describeInfoFailure(int32_t result);
// Why a load failed, given what fltInfo said of the file.
std::string describeLoadFailure(int32_t result, const FileInfo& info);
// Why a save failed.
std::string describeSaveFailure(int32_t result);

// What every host says when memory runs out in the middle of a picture.
inline constexpr char kOutOfMemory[] = "out of memory";
