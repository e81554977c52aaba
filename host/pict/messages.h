// What each result of the module means, in words for the user.
#pragma once

#include <cstdint>
#include <string>

// The reason a load, info or save failed, from the entry point's result.
std::string describeResult(int32_t result);
