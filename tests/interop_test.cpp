// The module against two independent PICT implementations: ImageMagick and
// GraphicsMagick write pictures that the module loads, and read the
// pictures the module saves. Each tool's own decoder is the reference. The
// pictures the module saves are also read by a painter of QuickDraw's own
// rules (tests/support/quickdraw_painter) and by the module itself: every
// reader must give the source's pixels at every width.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "tests/support/image_files.h"
#include "tests/support/pict_builder.h"
#include "tests/support/quickdraw_painter.h"
#include "tests/support/saved_pictures.h"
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
    // The tools decode many small pictures one after another, where their
    // OpenMP threads only spin: on many cores minutes of processor time.
    ::setenv("OMP_NUM_THREADS", "1", 1);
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

// Every width up to 320, and the widths around each place where readers'
// rules part: byte counts from 201 bytes (1-bit 1601-2000, 4-bit 401-500),
// and a rowBytes field reaching 0x4000 (8 bits from 16384 pixels, 4 bits at
// 32767, 24 bits from 4096).
std::vector<int> saveWidths(int depth) {
  std::vector<int> widths;
  for (int w = 1; w <= 320; ++w) widths.push_back(w);
  for (int w : {511, 1000, 2001, 4097}) widths.push_back(w);
  auto span = [&](int from, int to) {
    for (int w = from; w <= to; ++w) widths.push_back(w);
  };
  switch (depth) {
    case 1:
      span(1590, 2010);
      break;
    case 4:
      span(395, 505);
      span(32766, 32767);
      break;
    case 8:
      span(16376, 16392);
      widths.push_back(32767);
      break;
    default:
      span(4090, 4102);
      widths.push_back(8191);
      break;
  }
  return widths;
}

// The widest picture a tool's resource policy lets it read, or 0 for no
// limit (ImageMagick's policy names one as, for instance, 16KP).
int widthLimit(const Tool& tool) {
  if (tool.graphicsMagick) return 0;
  FILE* pipe = ::popen("convert -list resource 2>/dev/null", "r");
  if (pipe == nullptr) return 0;
  char line[256];
  int limit = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    double value = 0;
    char unit[8] = {};
    if (std::sscanf(line, " Width: %lf%7s", &value, unit) >= 1) {
      const char prefix = unit[0];
      const double scale = prefix == 'K' ? 1e3 : prefix == 'M' ? 1e6 : prefix == 'G' ? 1e9 : 1;
      limit = value * scale < 1e9 ? int(value * scale) : 0;
    }
  }
  ::pclose(pipe);
  return limit;
}

struct SavedFile {
  int width, height;
  std::string name;
  RgbImage image;
};

// ImageMagick's default policy reads no picture wider than 16000 pixels; a
// policy of the test's own, found first, lets it read every width saved.
void widenImageMagicksPolicy(const fs::path& directory) {
  const std::string policy =
      "<policymap><policy domain=\"resource\" name=\"width\" value=\"64KP\"/></policymap>\n";
  writeFileBytes((directory / "policy.xml").string(), Bytes(policy.begin(), policy.end()));
  ::setenv("MAGICK_CONFIGURE_PATH", directory.c_str(), 1);
}

TEST_F(Interop, PicturesSavedByTheModuleAreReadAlikeByEveryReader) {
  widenImageMagicksPolicy(dir("policy"));
  Exceptions beyondPolicy;
  for (const int depth : {1, 4, 8, 24}) {
    const std::string tag = std::to_string(depth) + "-bit";
    const fs::path picts = dir(tag + "-saved");
    std::vector<SavedFile> files;
    int mismatches = 0;
    auto fail = [&](const SavedFile& f, const std::string& what) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << tag << ", " << f.width << " x " << f.height << ": " << what;
      }
    };
    for (const int width : saveWidths(depth)) {
      for (const int height : {2, 19}) {
        SavedPicture saved = savePictureOf(depth, width, height);
        ASSERT_EQ(saved.result, FLT_OK) << tag << ", " << width;
        SavedFile f{width, height, "w" + std::to_string(width) + "h" + std::to_string(height),
                    std::move(saved.image)};
        writeFileBytes((picts / (f.name + ".pict")).string(), saved.file);

        const Painting painting = paintAsQuickDraw(saved.file);
        if (!painting.ok) {
          fail(f, "QuickDraw's rules: " + painting.error);
        } else if (painting.image.pixels != f.image.pixels) {
          fail(f, "QuickDraw's rules: pixels differ");
        }
        RgbImage loaded;
        int loadedDepth = 0;
        if (!loadWithModule(picts / (f.name + ".pict"), &loaded, &loadedDepth)) {
          fail(f, "the module: load failed");
        } else if (loadedDepth != depth || loaded.width != width || loaded.height != height ||
                   loaded.pixels != f.image.pixels) {
          fail(f, "the module: pixels differ");
        }
        files.push_back(std::move(f));
      }
    }
    for (const Tool& tool : kTools) {
      if (!haveTool(tool)) GTEST_SKIP() << tool.name << " is not installed";
      const int limit = widthLimit(tool);
      const fs::path decoded = dir(tag + "-" + tool.name);
      tool.convertAll(picts, "pict", decoded, "ppm", "-depth 8");
      for (const SavedFile& f : files) {
        if (limit > 0 && f.width > limit) {
          if (f.height == 2) beyondPolicy[std::string(tool.name) + " " + tag].push_back(f.width);
          continue;
        }
        RgbImage read;
        if (!readPnm((decoded / (f.name + ".ppm")).string(), &read)) {
          fail(f, std::string(tool.name) + ": not read");
        } else if (read.width != f.width || read.height != f.height ||
                   read.pixels != f.image.pixels) {
          fail(f, std::string(tool.name) + ": pixels differ");
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << tag;
  }
  printExceptions(beyondPolicy, "beyond the tool's width policy, not read");
}

}  // namespace
