// PngRows in a build without ISA-L (Debian packages it for some 64-bit
// architectures only): never chosen, so libpng reads every PNG.
#include "host/codecs/png_rows.h"

struct inflate_state {};

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::available() {
  return false;
}

bool PngRows::open(std::FILE*, int, int, int, std::string* reason) {
  *reason = "built without ISA-L";
  return false;
}

const uint8_t* PngRows::next(std::string* reason) {
  *reason = "built without ISA-L";
  return nullptr;
}
