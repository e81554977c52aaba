/*
 * Builds the test pictures, packs three of them into a resource fork, and writes both to disk
 * inside the container forms the tests read. The bytes come from the builder functions;
 * writeSampleContainers adds the file names and, at its end, breaks copies of good containers in
 * one place at a time. The same picture bytes therefore appear bare, in a fork and in a wrapper,
 * so results can be compared across forms.
 */
#include "tests/support/sample_containers.h"

#include <filesystem>
#include <fstream>

// The 1-bit rows are 19 pixels wide, so the third byte carries 3 pixels: 0xA0 is 101 and five
// spare zero bits.
std::vector<Bytes> samplePictures() {
  const std::vector<Rgb> colors = {{255, 255, 255}, {200, 0, 0}, {0, 90, 0}, {0, 0, 0}};
  return {
      indexedPicture(8, 5, colors, {{0, 1, 2, 3, 0}, {3, 3, 1, 0, 0}, {1, 0, 2, 0, 3}}),
      indexedPicture(1, 19, {{255, 255, 255}, {0, 0, 0}}, {{0xF0, 0x0F, 0xA0}, {0x55, 0xAA, 0xE0}}),
      directPicture(3,
                    {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}})};
}

Bytes sampleFork() {
  const std::vector<Bytes> pictures = samplePictures();
  return resourceFork({{"PICT", 128, "Title", withoutPreamble(pictures[0])},
                       {"STR ", 128, "Greeting", Bytes{5, 'h', 'e', 'l', 'l', 'o'}},
                       {"PICT", -4064, std::nullopt, withoutPreamble(pictures[1])},
                       {"ICN#", 128, std::nullopt, Bytes(256, 0x55)},
                       {"PICT", 32000, "Chart: Q3/Q4", withoutPreamble(pictures[2])}});
}

bool writeSampleContainers(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(directory) / "__MACOSX", error);
  bool ok = true;
  // A failed write clears ok for good, but the files after it are still attempted. The error from
  // create_directories is not looked at, since a missing directory shows here as a stream that did
  // not open.
  auto put = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream out(fs::path(directory) / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ok = ok && bool(out);
  };
  const std::vector<Bytes> pictures = samplePictures();
  const Bytes fork = sampleFork();
  for (size_t i = 0; i < pictures.size(); ++i) {
    put("picture-" + std::to_string(i + 1) + ".pict", pictures[i]);
  }
  const std::vector<Bytes> rows = macPaintRows(11);
  // The painting as a PICT the tests compare against: 576 pixels, 1 bit.
  std::vector<Bytes> pictRows = rows;
  put("painting.pict", indexedPicture(1, 576, {{255, 255, 255}, {0, 0, 0}}, pictRows));
  put("painting.pntg", macPaint(rows, 2));
  put("painting.bin", macBinary(2, "PNTG", macPaint(rows, 0), {}));
  put("photo.bin", macBinary(2, "PICT", pictures[0], {}));
  put("photo3.bin", macBinary(3, "PICT", pictures[2], fork));
  put("photo.as", appleSingle(2, "PICT", pictures[1], {}));
  put("photo.ad",
      appleDouble(2, "PICT", resourceFork({{"PICT", 128, "Photo", withoutPreamble(pictures[2])}})));
  put("game.rsrc", fork);
  put("__MACOSX/._game", appleDouble(2, "APPL", fork));
  put("one.rsrc", resourceFork({{"PICT", 1000, "Only", withoutPreamble(pictures[1])},
                                {"vers", 1, std::nullopt, Bytes(12, 0)}}));
  put("none.rsrc", resourceFork({{"vers", 1, std::nullopt, Bytes(12, 0)}}));

  Bytes wrongCrc = macBinary(2, "PICT", pictures[0], {});
  // Flipping one bit guarantees a value different from the stored CRC, whatever that was.
  wrongCrc[kMacBinaryCrcOffset] ^= 0x40;
  put("damaged-crc.bin", wrongCrc);
  Bytes mapPast = fork;
  mapPast[kForkMapOffsetField] = 0x7F;
  put("damaged-map.bin", macBinary(2, "APPL", {}, mapPast));
  Bytes looping = fork;
  const size_t typeList = forkMapOffset(fork) + kMapTypeListOffset;
  // This is the first type's reference list offset, counted from the type list's start. An offset
  // of 2 leads back to the type entries themselves.
  looping[typeList + 2 + 6] = 0;
  looping[typeList + 2 + 7] = 2;
  put("damaged-loop.rsrc", looping);
  Bytes cut = macBinary(2, "PICT", pictures[0], fork);
  // Padding to 128 bytes can take up at most 127 of the 300, so real fork bytes are lost while the
  // header keeps the old length.
  cut.resize(cut.size() - 300);
  put("damaged-length.bin", cut);
  return ok;
}
