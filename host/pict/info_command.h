#pragma once

#include <string>
#include <vector>

// pict info [--json] FILE...
int runInfo(const std::vector<std::string>& files, bool json);
