// Saves the reference pictures with the native build of the module, for the
// Win32 host to compare its own saves against.
#include <cstdio>
#include <cstring>
#include <string>

#include "filter/pictfilter.h"
#include "host/win32/reference_pictures.h"

namespace {

struct Host {
  // First member, because hostOf() casts the bitmap's address to the Host's.
  BitmapDescriptor bitmap;
  BitmapDescriptor source;
  ReferencePicture picture;
  std::vector<uint8_t> rowBuffer;
};

Host& hostOf(BitmapDescriptor* bitmap) { return *reinterpret_cast<Host*>(bitmap); }

// The convention macro expands to nothing outside 32-bit x86, so these callbacks also fit a 64-bit
// module.
int32_t FLT_CALLER_CLEANS prepare(BitmapDescriptor* bitmap, BitmapDescriptor** source, int32_t,
                                  uint32_t*, uint8_t** rowBuffer, int32_t, uint32_t, uint32_t,
                                  uint32_t*) {
  Host& host = hostOf(bitmap);
  *source = &host.source;
  // The Host owns the buffer, so it outlives this call; its contents are replaced by fetch().
  host.rowBuffer = host.picture.row(0);
  *rowBuffer = host.rowBuffer.data();
  return 1;
}

int32_t FLT_CALLER_CLEANS fetch(BitmapDescriptor* bitmap, BitmapDescriptor*, uint8_t* buffer,
                                int32_t rowIndex, int32_t, uint32_t, uint32_t, uint32_t) {
  // The Win32 host computes its rows with the same function, which is what makes a byte-for-byte
  // comparison of the files possible.
  const std::vector<uint8_t> row = hostOf(bitmap).picture.row(rowIndex);
  std::memcpy(buffer, row.data(), row.size());
  return 1;
}

int32_t FLT_CALLER_CLEANS release(BitmapDescriptor*, BitmapDescriptor**, uint32_t*, uint8_t**,
                                  uint32_t*) {
  // Nothing to free: the source and the row buffer go with the Host.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_reference_pictures DIRECTORY\n");
    return 2;
  }
  for (const ReferencePicture& picture : referencePictures()) {
    // A new zeroed Host for each picture, so no colours or flags carry over from the one before.
    Host host{};
    host.picture = picture;
    describeForSave(picture, host.bitmap, host.source);
    // The Win32 host looks for exactly these names, such as native-8-300.pict.
    const std::string name = std::string(argv[1]) + "/native-" + std::to_string(picture.depth) +
                             "-" + std::to_string(picture.width) + ".pict";
    SaveRequest request{};
    request.fileName = name.c_str();
    request.bitmap = &host.bitmap;
    request.bitsPerPixel = picture.depth;
    request.prepareSource = &prepare;
    request.releaseSource = &release;
    request.fetchRows = &fetch;
    const int32_t result = fltSave(&request);
    if (result != FLT_OK) {
      std::fprintf(stderr, "saving %s failed with %d\n", name.c_str(), result);
      // The first failure ends the run; pictures already saved stay in the directory.
      return 1;
    }
  }
  return 0;
}
