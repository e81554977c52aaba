// A picture's own resolution, from an extended version-2 header.
#pragma once

#include <string>

struct PictureResolution {
  int horizontal = 72;  // dots per inch, rounded
  int vertical = 72;

  bool isScreen() const { return horizontal == 72 && vertical == 72; }
  // "300 dpi", or "300 x 150 dpi" when the two differ.
  std::string text() const;
};

// The resolution in the header of the picture at `path`; 72 dpi when the
// header has none (or cannot be read). `hasPreamble` tells where the header
// lies.
PictureResolution readPictureResolution(const std::string& path, bool hasPreamble);
