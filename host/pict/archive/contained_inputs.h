// Batch inputs that are Mac containers (MacBinary, AppleSingle, AppleDouble,
// resource forks), found by their content: one input per picture they
// hold.
#pragma once

#include <vector>

#include "host/pict/archive/output_names.h"

// The inputs `input` stands for. A container of many pictures gives one per
// picture, named after the container with the picture's id and name
// ("game.rsrc" gives "game-128-Title"); one of a single picture stays one
// input under its own name. An AppleDouble "._name" file's pictures are
// named after the file it belongs to ("._photo.pict" gives "photo-128"). A
// hidden file (as "._name" files are) is an input only when it holds
// pictures.
std::vector<BatchInput> containedInputs(const BatchInput& input, bool hidden);
