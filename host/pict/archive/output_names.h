// The names a batch writes its outputs under.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/codecs/formats.h"

struct BatchInput {
  std::string path;                // as found or given
  std::filesystem::path relative;  // its name relative to what was given
  std::filesystem::path output;    // assigned
  bool foundInFolder = false;      // found under a folder given, not named or listed
  int contained = -1;              // a picture in a Mac container: its place in the list
  std::string containedLabel;      // and its label
};

// Gives every input its output below `directory`: its relative name with a
// picture extension pict knows (.pict, .pct, .pic, .png, .ppm, .pnm, .pgm,
// MacPaint's .pntg)
// replaced by the output format's, any other extension kept whole
// ("a.pict.1" becomes "a.pict.1.png"). Inputs that would still share an
// output keep their own extension ("a.pct" becomes "a.pct.png"), and a
// number where even that is shared. Returns each such group: the output it
// would have shared and its inputs' indices. The names depend on all the
// inputs, not on a shard.
struct SharedOutput {
  std::filesystem::path output;
  std::vector<size_t> inputs;
};
std::vector<SharedOutput> assignOutputNames(std::vector<BatchInput>& inputs,
                                            const std::filesystem::path& directory, Format to);
