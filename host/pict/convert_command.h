#pragma once

#include <string>
#include <vector>

// pict convert [options] INPUT OUTPUT
// pict convert --to FORMAT -o DIRECTORY [options] FILE_OR_DIRECTORY...
// Returns the exit status; 2 for a usage error, with `usageError` set.
int runConvert(const std::vector<std::string>& arguments, std::string* usageError);
