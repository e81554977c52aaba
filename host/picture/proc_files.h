// Files of /proc the hosts rely on: their own executable's place
// (/proc/self/exe) and views of open descriptors (/proc/self/fd).
#pragma once

#include <string>
#include <system_error>

// Why a file of /proc could not be read, in words for the user: that /proc
// must be mounted when it is not, the system's reason otherwise.
std::string procNeeded(const std::error_code& failure);
