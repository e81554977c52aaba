// A PICT file as the module should see it.
#pragma once

#include <string>

// Opens a PICT file for the module. A picture without the 512-byte
// preamble (from a clipboard, a resource fork or a database) is shown to the
// module with 512 zero bytes in front.
class PictInput {
 public:
  PictInput() = default;
  ~PictInput();
  PictInput(const PictInput&) = delete;
  PictInput& operator=(const PictInput&) = delete;

  bool open(const std::string& path, std::string* error);
  // The name the module opens.
  const std::string& moduleName() const { return moduleName_; }
  bool addedPreamble() const { return addedPreamble_; }

 private:
  std::string moduleName_;
  std::string view_;
  bool addedPreamble_ = false;
};

// True when the first bytes of a file are a picture frame and version
// signature with no preamble before them, and the bytes at 512 are not.
bool lacksPreamble(const unsigned char* start, size_t startCount, const unsigned char* at512,
                   size_t at512Count);

// Standard input, copied to a file without a name (the module seeks, a pipe
// cannot); returns a path that opens it, or an empty string.
std::string spoolStandardInput(std::string* error);
