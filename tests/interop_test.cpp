// The module against two independent PICT implementations: ImageMagick and
// GraphicsMagick write pictures that the module loads, and read the
// pictures the module saves. Each tool's own decoder is the reference.
//
// Where the tools' rules for row records differ from QuickDraw's, which the
// module follows, the pictures are allowed to differ, and only there: on
// saving, rows of 201 to 250 bytes, where those tools expect a two-byte
// count (from a rowBytes above 200 for indexed rows, from 3 or 4 bytes a
// pixel for direct rows) and QuickDraw writes one byte up to 250.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "filter/pictfilter.h"
#include "filter/row_geometry.h"
#include "tests/support/image_files.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace fs = std::filesystem;

namespace {

bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct Tool {
  const char* name;
  const char* version;  // a command that succeeds when the tool is there
  bool graphicsMagick;

  // Converts every file of `from` with extension `in` into `to`, with the
  // extension `out`, in one process. A file the tool cannot read leaves no
  // output and does not stop the others.
  void convertAll(const std::filesystem::path& from, const char* in,
                  const std::filesystem::path& to, const char* out,
                  const std::string& options) const {
    if (!graphicsMagick) {
      run("mogrify -path " + to.string() + " " + options + " -format " + out + " " + from.string() +
          "/*." + in);
      return;
    }
    const std::filesystem::path script = to / "commands.txt";
    std::string commands;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      if (entry.path().extension() != std::string(".") + in) continue;
      const std::filesystem::path target = to / entry.path().stem().concat(std::string(".") + out);
      commands += "convert " + entry.path().string() + " " + options + " " + target.string() + "\n";
    }
    writeFileBytes(script.string(), Bytes(commands.begin(), commands.end()));
    run("gm batch -stop-on-error off " + script.string());
  }
};

const Tool kTools[] = {
    {"ImageMagick", "convert -version", false},
    {"GraphicsMagick", "gm version", true},
};

bool haveTool(const Tool& tool) {
  return run(tool.version);
}

// The widths at which a picture may differ, by tool, depth and reason.
using Exceptions = std::map<std::string, std::vector<int>>;

void printExceptions(const Exceptions& exceptions, const char* label = "allowed difference") {
  for (const auto& [what, widths] : exceptions) {
    std::string ranges;
    for (size_t i = 0; i < widths.size(); ++i) {
      size_t j = i;
      while (j + 1 < widths.size() && widths[j + 1] == widths[j] + 1) ++j;
      ranges += (ranges.empty() ? "" : ", ") + std::to_string(widths[i]);
      if (j > i) ranges += "-" + std::to_string(widths[j]);
      i = j;
    }
    std::printf("%s: %s: widths %s\n", label, what.c_str(), ranges.c_str());
  }
}

std::vector<int> testWidths() {
  std::vector<int> widths;
  for (int w = 1; w <= 300; ++w) widths.push_back(w);
  for (int w : {511, 1000, 2001, 4097}) widths.push_back(w);
  return widths;
}

class Interop : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("pict-interop-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
  }
  // PICT_KEEP_INTEROP=1 keeps the pictures for a look.
  void TearDown() override {
    if (std::getenv("PICT_KEEP_INTEROP") == nullptr) fs::remove_all(directory_);
  }

  fs::path dir(const std::string& name) {
    fs::path path = directory_ / name;
    fs::create_directories(path);
    return path;
  }

  fs::path directory_;
};

// A picture's pixels with its colours applied, as the module loads it.
bool loadWithModule(const fs::path& file, RgbImage* image, int* depth) {
  TestKernel kernel;
  kernel.setFile("p", readFileBytes(file));
  FileInfo info{};
  if (describeFile(kernel, "p", &info) != FLT_OK) return false;
  LoadHost host(kernel);
  host.bitmap.bitsPerPixel = info.bitsPerPixel;
  if (host.load("p") != FLT_OK || !kernel.balanced()) return false;
  *depth = info.bitsPerPixel;
  image->width = info.width;
  image->height = int(host.rows.size());
  image->pixels.clear();
  for (const Bytes& row : host.rows) {
    for (int x = 0; x < info.width; ++x) {
      if (info.bitsPerPixel == 24) {
        const uint8_t* bgr = &row[size_t(3 * x)];
        image->pixels.insert(image->pixels.end(), {bgr[2], bgr[1], bgr[0]});
      } else {
        const int perByte = 8 / info.bitsPerPixel;
        const int shift = 8 - info.bitsPerPixel * (x % perByte + 1);
        const int index = (row[size_t(x / perByte)] >> shift) & ((1 << info.bitsPerPixel) - 1);
        const RgbQuad& c = host.bitmap.colorTable[index];
        image->pixels.insert(image->pixels.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
      }
    }
  }
  return true;
}

// Noise, flat stretches and short runs, from `colours` colours (0: any).
RgbImage sourceImage(int width, int height, int colours, uint32_t seed) {
  RgbImage image{width, height, {}};
  const Bytes noise = randomBytes(size_t(width * height) * 3, seed);
  std::vector<Rgb> palette;
  for (int i = 0; i < colours; ++i) {
    const Bytes c = randomBytes(3, seed * 977 + uint32_t(i));
    palette.push_back({c[0], c[1], c[2]});
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y * width + x) * 3;
      const bool flat = y % 3 == 1 || (x / 7) % 3 == 0;
      Rgb pixel = {noise[i], noise[i + 1], noise[i + 2]};
      if (flat) pixel = {uint8_t(y * 40), uint8_t(x / 7 * 3), 200};
      if (colours > 0) pixel = palette[flat ? size_t(y % colours) : noise[i] % size_t(colours)];
      image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
    }
  }
  return image;
}

// The tools' pictures load to the pixels they were written from; the
// tools' own decodes of them are printed where they differ (both tools read
// rows of fewer than 8 bytes unpacked, although they write them packed).
TEST_F(Interop, PicturesWrittenByOtherToolsLoadToTheirPixels) {
  Exceptions toolsOwnReadings;
  for (const Tool& tool : kTools) {
    if (!haveTool(tool)) GTEST_SKIP() << tool.name << " is not installed";
    for (int depth : {8, 24}) {
      const std::string tag = std::string(tool.name) + "-" + std::to_string(depth);
      const fs::path sources = dir(tag + "-ppm");
      const fs::path picts = dir(tag + "-pict");
      const fs::path decoded = dir(tag + "-decoded");
      // 8-bit pictures from 8-bit BMPs, which the tools keep as palette
      // images; 24-bit ones from PPMs.
      const char* sourceType = depth == 8 ? "bmp" : "ppm";
      std::map<int, RgbImage> expected;
      for (int width : testWidths()) {
        const std::string path =
            (sources / ("w" + std::to_string(width) + "." + sourceType)).string();
        if (depth == 8) {
          std::vector<std::array<uint8_t, 3>> palette;
          for (int i = 0; i < 200; ++i) {
            const Bytes c = randomBytes(3, uint32_t(width * 1000 + i));
            palette.push_back({c[0], c[1], c[2]});
          }
          Bytes indices = randomBytes(size_t(width) * 5, uint32_t(width));
          RgbImage image{width, 5, {}};
          for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = (i / 7) % 3 == 0 ? uint8_t(i / size_t(width)) : uint8_t(indices[i] % 200);
            const auto& c = palette[indices[i]];
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
          }
          writeIndexedBmp(path, width, 5, palette, indices);
          expected[width] = image;
        } else {
          expected[width] = sourceImage(width, 5, 0, uint32_t(width));
          writePpm(path, expected[width]);
        }
      }
      tool.convertAll(sources, sourceType, picts, "pict",
                      depth == 8 ? "-type Palette" : "-type TrueColor");
      tool.convertAll(picts, "pict", decoded, "ppm", "-depth 8");
      int mismatches = 0;
      for (int width : testWidths()) {
        const std::string name = "w" + std::to_string(width);
        const RgbImage& source = expected[width];
        RgbImage loaded;
        int loadedDepth = 0;
        const bool ok = loadWithModule(picts / (name + ".pict"), &loaded, &loadedDepth);
        const bool same = ok && loaded.width == source.width && loaded.height == source.height &&
                          loaded.pixels == source.pixels;
        if (!same && ++mismatches <= 5) {
          ADD_FAILURE() << tag << " width " << width << (ok ? ": pixels differ" : ": load failed");
        }
        if (ok) {
          EXPECT_EQ(loadedDepth, depth) << tag << " width " << width;
        }
        RgbImage toolsOwn;
        if (!readPnm((decoded / (name + ".ppm")).string(), &toolsOwn)) {
          toolsOwnReadings[tag + ": the tool cannot read its own picture"].push_back(width);
        } else if (toolsOwn.pixels != source.pixels) {
          toolsOwnReadings[tag + ": the tool misreads its own picture"].push_back(width);
        }
      }
    }
  }
  printExceptions(toolsOwnReadings, "noted");
}

struct SaveCase {
  int depth;
  int colors;
};

// The reference tools' own rules, where they differ from the module's:
// the reason a saved picture may be read otherwise, or nullptr.
const char* toolsReadOtherwise(int depth, int width) {
  const int64_t rowBytes = unpackedRowBytes(width, depth);
  const bool twoByteCountExpected = depth == 24
                                        ? 3 * int64_t{width} <= 250 && 4 * int64_t{width} > 200
                                        : rowBytes > 200 && rowBytes <= 250;
  if (twoByteCountExpected) return "a two-byte count is expected from 201 bytes on";
  return nullptr;
}

TEST_F(Interop, PicturesSavedByTheModuleAreReadByOtherTools) {
  Exceptions exceptions;
  for (const Tool& tool : kTools) {
    if (!haveTool(tool)) GTEST_SKIP() << tool.name << " is not installed";
    for (const SaveCase c : {SaveCase{1, 2}, SaveCase{4, 16}, SaveCase{8, 256}, SaveCase{24, 0}}) {
      const std::string tag = std::string(tool.name) + "-" + std::to_string(c.depth);
      const fs::path picts = dir(tag + "-saved");
      const fs::path decoded = dir(tag + "-read");
      std::map<int, RgbImage> expected;
      for (int width : testWidths()) {
        TestKernel kernel;
        SaveHost host(kernel);
        const int height = 4;
        const Bytes noise = randomBytes(size_t(width * height) * 3, uint32_t(width + c.depth));
        std::vector<Bytes> rows;
        RgbImage image{width, height, {}};
        for (int i = 0; i < c.colors; ++i) {
          host.source.colorTable[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i), 0};
        }
        const size_t rowBytes =
            size_t(c.depth == 24 ? 3 * width : unpackedRowBytes(width, c.depth));
        for (int y = 0; y < height; ++y) {
          Bytes row(rowBytes, 0);
          for (int x = 0; x < width; ++x) {
            const size_t n = size_t(y * width + x) * 3;
            const bool flat = (x / 5) % 2 == 0;
            if (c.depth == 24) {
              const uint8_t r = flat ? 10 : noise[n], g = flat ? uint8_t(y) : noise[n + 1],
                            b = flat ? 250 : noise[n + 2];
              row[size_t(3 * x)] = b, row[size_t(3 * x + 1)] = g, row[size_t(3 * x + 2)] = r;
              image.pixels.insert(image.pixels.end(), {r, g, b});
            } else {
              const int index = flat ? y % c.colors : noise[n] % c.colors;
              const int perByte = 8 / c.depth;
              row[size_t(x / perByte)] |= uint8_t(index << (8 - c.depth * (x % perByte + 1)));
              const RgbQuad& q = host.source.colorTable[index];
              image.pixels.insert(image.pixels.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
            }
          }
          rows.push_back(row);
        }
        host.picture(width, height, c.colors, rows);
        const std::string name = "w" + std::to_string(width);
        ASSERT_EQ(host.save(name, c.depth), FLT_OK);
        writeFileBytes((picts / (name + ".pict")).string(), kernel.file(name));
        expected[width] = image;
      }
      tool.convertAll(picts, "pict", decoded, "ppm", "-depth 8");
      int mismatches = 0;
      for (int width : testWidths()) {
        RgbImage read;
        const std::string name = "w" + std::to_string(width);
        const bool ok = readPnm((decoded / (name + ".ppm")).string(), &read);
        const bool same = ok && read.width == width && read.pixels == expected[width].pixels;
        if (same) continue;
        if (const char* reason = toolsReadOtherwise(c.depth, width)) {
          exceptions[tag + ": " + reason].push_back(width);
        } else if (++mismatches <= 5) {
          ADD_FAILURE() << tag << " width " << width << (ok ? ": pixels differ" : ": not read");
        }
      }
    }
  }
  printExceptions(exceptions);
}

}  // namespace
