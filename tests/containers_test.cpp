// Mac containers and MacPaint through the picture library: each form made
// by the tests' builder around the test pictures gives the same pixels as
// the picture it holds; damaged containers are refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/containers/mac_contents.h"
#include "host/containers/resource_fork.h"
#include "host/picture/picture.h"
#include "tests/support/mac_container_builder.h"
#include "tests/support/picture_files.h"
#include "tests/support/sample_containers.h"

namespace {

// What one reading delivered. The rows are held as three bytes a pixel whatever the picture's
// depth, so readings of different files can be compared directly.
struct Pixels {
  RasterInfo info;
  std::vector<Bytes> rows;
};

// Gathers a reading into a Pixels that the caller owns and must keep alive while the sink is in
// use.
class CollectedRows : public RowSink {
 public:
  explicit CollectedRows(Pixels* pixels) : pixels_(pixels) {}
  bool begin(const RasterInfo& info, std::string*) override {
    // begin has to come before the first row: writeRow takes the width and the palette from this
    // copy.
    pixels_->info = info;
    return true;
  }
  bool writeRow(const uint8_t* row, std::string*) override {
    // Compared as colours: the palette's order is the picture's own.
    Bytes rgb(size_t(pixels_->info.width) * 3);
    expandToRgb(pixels_->info, row, rgb.data());
    pixels_->rows.push_back(rgb);
    return true;
  }
  bool finish(std::string*) override { return true; }

 private:
  Pixels* pixels_;
};

// A failed read is recorded as a test failure, but the rows that arrived are still returned.
// Callers that index the rows check their number first.
Pixels readPixels(Picture& picture) {
  Pixels pixels;
  CollectedRows sink(&pixels);
  std::string error;
  EXPECT_TRUE(picture.read(sink, {255, 255, 255}, &error)) << error;
  return pixels;
}

// Expects the reading to succeed, which includes files that are no container at all: for those the
// contents simply come back empty. `error` must not be null, as the failure message dereferences
// it.
MacContents contentsOf(const Bytes& file, std::string* error) {
  MacContents contents;
  const MemoryBytes bytes(file.data(), file.size());
  EXPECT_TRUE(readMacContents(bytes, &contents, error)) << *error;
  return contents;
}

Bytes firstPicture() {
  return samplePictures()[0];
}
Bytes secondPicture() {
  return samplePictures()[1];
}
Bytes thirdPicture() {
  return samplePictures()[2];
}

// Pictures are opened by path, so each helper first writes the bytes to a file under the given
// name. That file can be opened again later in the same test.
class Containers : public PictureFileTest {
 protected:
  Pixels pixelsOfFile(const std::string& name, const Bytes& bytes) {
    Picture picture;
    std::string error;
    EXPECT_TRUE(picture.open(write(name, bytes), &error)) << error;
    return readPixels(picture);
  }
  // `index` counts in the order of MacContents::pictures, where a data fork that is a picture
  // precedes those of the resource fork.
  Pixels pixelsContained(const std::string& name, const Bytes& bytes, size_t index) {
    Picture picture;
    std::string error;
    EXPECT_TRUE(picture.openContained(write(name, bytes), index, &error)) << error;
    return readPixels(picture);
  }
};

// Depth and palette are left out of the comparison: the rows are already expanded to colours, and
// these are what must agree.
void expectSame(const Pixels& got, const Pixels& want) {
  EXPECT_EQ(got.info.width, want.info.width);
  EXPECT_EQ(got.info.height, want.info.height);
  EXPECT_EQ(got.rows, want.rows);
}

// The bare picture is read first and serves as the reference for each wrapped form. The untyped
// case has neither a telling file type nor the picture's preamble, so it must be recognised by its
// content and still give the same pixels.
TEST_F(Containers, DataForksReadAsThePicturesTheyHold) {
  const Bytes picture = firstPicture();
  const Pixels want = pixelsOfFile("picture.pict", picture);
  // Without this check two readings that both delivered nothing would compare as equal.
  ASSERT_EQ(want.rows.size(), 3u);
  const struct {
    const char* name;
    Bytes file;
    const char* container;
  } cases[] = {
      {"macbinary1.bin", macBinary(1, "PICT", picture, {}), "MacBinary"},
      {"macbinary2.bin", macBinary(2, "PICT", picture, {}), "MacBinary II"},
      {"macbinary3.bin", macBinary(3, "PICT", picture, {}), "MacBinary III"},
      {"untyped.bin", macBinary(2, "????", withoutPreamble(picture), {}), "MacBinary II"},
      {"single1.as", appleSingle(1, "PICT", picture, {}), "AppleSingle"},
      {"single2.as", appleSingle(2, "PICT", picture, {}), "AppleSingle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const MacContents contents = contentsOf(c.file, &error);
    EXPECT_EQ(contents.container, c.container);
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(contents.pictures.size(), 1u);
    EXPECT_EQ(contents.pictures[0].label, "data fork");
    // One picture: the container opens as a picture file does.
    expectSame(pixelsOfFile(c.name, c.file), want);
  }
}

TEST_F(Containers, ResourceForksListEveryPictureAndCountTheRest) {
  const Bytes fork = sampleFork();
  // In the order in which the fork lists its pictures: 128, -4064, 32000. The loop below pairs
  // them by index.
  const std::vector<Pixels> want = {pixelsOfFile("1.pict", firstPicture()),
                                    pixelsOfFile("2.pict", secondPicture()),
                                    pixelsOfFile("3.pict", thirdPicture())};
  const struct {
    const char* name;
    Bytes file;
    const char* container;
    // Index of the resource fork's first picture. It is 1 for both.bin, whose data fork is a
    // picture and takes index 0; the data fork of single.as is 40 letters x, which is no picture,
    // so its value stays 0.
    size_t firstPicture;  // the data fork comes first when it is one
  } cases[] = {
      {"game.rsrc", fork, "resource fork", 0},
      {"._game", appleDouble(2, "APPL", fork), "AppleDouble", 0},
      {"v1._game", appleDouble(1, "APPL", fork), "AppleDouble", 0},
      {"both.bin", macBinary(3, "PICT", thirdPicture(), fork), "MacBinary III", 1},
      {"rsrc-only.bin", macBinary(2, "APPL", {}, fork), "MacBinary II", 0},
      {"single.as", appleSingle(2, "APPL", Bytes(40, 'x'), fork), "AppleSingle", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const MacContents contents = contentsOf(c.file, &error);
    EXPECT_EQ(contents.container, c.container);
    // Resources of other types are counted but not listed, and the wrapper must not change that
    // count.
    EXPECT_EQ(contents.otherResources, 2u);
    // Four pictures for both.bin, three for the others.
    ASSERT_EQ(contents.pictures.size(), c.firstPicture + 3);
    const ContainedPicture* pictures = contents.pictures.data() + c.firstPicture;
    EXPECT_EQ(pictures[0].label, "PICT 128 \"Title\"");
    EXPECT_EQ(pictures[0].nameSuffix, "128-Title");
    EXPECT_EQ(pictures[1].label, "PICT -4064");
    // A resource without a name is known by its number alone, sign included.
    EXPECT_EQ(pictures[1].nameSuffix, "-4064");
    EXPECT_EQ(pictures[2].label, "PICT 32000 \"Chart: Q3/Q4\"");
    // The colon and the space after it become one underscore, and so does the slash; the label
    // above keeps the name as it is.
    EXPECT_EQ(pictures[2].nameSuffix, "32000-Chart_Q3_Q4");
    for (size_t i = 0; i < 3; ++i) {
      expectSame(pixelsContained(c.name, c.file, c.firstPicture + i), want[i]);
    }
    // Many pictures: opened whole, a wrapped file with a picture for its
    // data fork is that picture; a fork alone says what it holds.
    if (c.firstPicture == 1) {
      expectSame(pixelsOfFile(c.name, c.file), pixelsOfFile("3.pict", thirdPicture()));
      continue;
    }
    // The file is already on disk, written by pixelsContained in the loop above. With three
    // pictures and no data fork picture there is no single one for open to choose, so it must
    // fail.
    Picture whole;
    EXPECT_FALSE(whole.open(path(c.name), &error));
    EXPECT_NE(error.find("holding "), std::string::npos) << error;
  }
}

// The same fork is tried bare and inside a MacBinary file with an empty data fork; both must lead
// to the same report.
TEST_F(Containers, ForksOfNoPictureSayWhatTheyHold) {
  const Bytes fork = resourceFork({{"vers", 1, std::nullopt, Bytes(12, 0)}});
  for (const auto& [name, file] :
       {std::pair{"none.rsrc", fork}, std::pair{"none.bin", macBinary(2, "APPL", {}, fork)}}) {
    SCOPED_TRACE(name);
    Picture picture;
    std::string error;
    EXPECT_FALSE(picture.open(write(name, file), &error));
    EXPECT_NE(error.find("holding no pictures and 1 other resource"), std::string::npos) << error;
  }
}

// The paintings come bare, wrapped with the file type PNTG, and wrapped with an unknown type,
// where only the content can identify them. Each must give back the bits it was built from.
TEST_F(Containers, PaintingsReadWithAndWithoutMacBinary) {
  const std::vector<Bytes> rows = macPaintRows(7);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"paint.pntg", macPaint(rows, 2)},
      {"paint0.pntg", macPaint(rows, 0)},
      {"paint.bin", macBinary(2, "PNTG", macPaint(rows, 3), {})},
      {"untyped-paint.bin", macBinary(1, "????", macPaint(rows, 2), {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture;
    std::string error;
    ASSERT_TRUE(picture.open(write(c.name, c.file), &error)) << error;
    PictureDescription description;
    ASSERT_TRUE(picture.describe(&description, &error)) << error;
    EXPECT_EQ(description.kind, PictureKind::MacPaint);
    // A MacPaint picture has this one size: 576 pixels at 1 bit make rows of 72 bytes.
    EXPECT_EQ(description.width, 576);
    EXPECT_EQ(description.height, 720);
    EXPECT_EQ(description.bitsPerPixel, 1);
    const Pixels pixels = readPixels(picture);
    ASSERT_EQ(pixels.rows.size(), 720u);
    for (size_t y = 0; y < 720; y += 1) {
      for (size_t x = 0; x < 576; ++x) {
        // The leftmost pixel is the high bit and a set bit is black. Pixel 10 is in byte 1 at
        // shift 7 - 2 = 5.
        const bool black = (rows[y][x / 8] >> (7 - x % 8)) & 1;
        // Fatal, so that a wrong reading stops at its first bad pixel instead of reporting up to
        // 414,720 of them.
        ASSERT_EQ(pixels.rows[y][x * 3], black ? 0 : 255) << "row " << y << " pixel " << x;
      }
    }
  }
}

// A QuickTime image file's first atom: its size and type, then the rest.
Bytes quickTimeAtoms() {
  Bytes file = {0, 0, 0, 0x56, 'i', 'd', 's', 'c'};
  // Filled up to the 0x56 = 86 bytes that the size field states, so that the second atom starts
  // where a reader stepping by sizes looks for it. That atom's size, 0x10, covers its 8 header
  // bytes and 8 bytes of data.
  file.resize(0x56, 0x20);
  const Bytes data = {0, 0, 0, 0x10, 'i', 'd', 'a', 't', 1, 2, 3, 4, 5, 6, 7, 8};
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST_F(Containers, PicturesAndOtherFilesAreNoContainers) {
  // A zero preamble starts like a version-0 painting's header; the PICT
  // version opcode at 522 tells them apart. Other files' first bytes are
  // offsets and lengths too, but not laid out as a resource fork's.
  Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0x68, 4, 0, 0, 22, 0, 0, 0};
  icon.resize(1150, 0);
  for (const Bytes& file :
       {firstPicture(), thirdPicture(), withoutPreamble(firstPicture()), quickTimeAtoms(), icon}) {
    std::string error;
    const MacContents contents = contentsOf(file, &error);
    // Being no container is an answer and not an error: contentsOf has already expected the call
    // to succeed.
    EXPECT_FALSE(contents.isContainer());
    EXPECT_TRUE(contents.pictures.empty());
  }
  // A painting cut short is no painting by content, but by its file type
  // its missing rows are white.
  Bytes cut = macPaint(macPaintRows(3), 0);
  // Half the file leaves the packed rows incomplete, which rules the painting out when only its
  // content speaks for it.
  cut.resize(cut.size() / 2);
  std::string error;
  EXPECT_TRUE(contentsOf(cut, &error).pictures.empty());
  Picture typed;
  // The same bytes under the type PNTG are opened as a painting and give the full 720 rows.
  ASSERT_TRUE(typed.open(write("cut.bin", macBinary(2, "PNTG", cut, {})), &error)) << error;
  EXPECT_EQ(readPixels(typed).rows.size(), 720u);
}

// A damaged container is refused with a single line: no picture of it is
// read.
TEST_F(Containers, DamagedContainersAreRefusedWithOneLine) {
  const Bytes fork = sampleFork();
  const size_t map = forkMapOffset(fork);
  // Each call changes its own copy of the fork, so one case's damage never reaches another.
  auto damaged = [&](auto change) {
    Bytes bytes = fork;
    change(bytes);
    return bytes;
  };
  Bytes wrongCrc = macBinary(2, "PICT", firstPicture(), {});
  // One flipped bit in the stored CRC; the header fields and the forks stay as built, so nothing
  // but the CRC comparison can refuse the file.
  wrongCrc[kMacBinaryCrcOffset] ^= 0x40;
  Bytes wrongCrc3 = macBinary(3, "PICT", firstPicture(), fork);
  // The CRC takes two bytes. This case changes the second, the one before it the first.
  wrongCrc3[kMacBinaryCrcOffset + 1] ^= 0x01;
  Bytes shortFile = macBinary(2, "PICT", firstPicture(), fork);
  // MacBinary pads a fork to a multiple of 128 bytes, so padding accounts for at most 127 of the
  // bytes at the end. Cutting 300 reaches into fork data that the header still counts.
  shortFile.resize(shortFile.size() - 300);
  const struct {
    const char* name;
    Bytes file;
    // A piece of the message that the refusal has to contain, so that a file refused for some
    // other reason fails the test.
    const char* reason;
  } cases[] = {
      {"MacBinary II, wrong CRC", wrongCrc, "CRC"},
      {"MacBinary III, wrong CRC", wrongCrc3, "CRC"},
      {"forks past the end of the file", shortFile, "past the end of the file"},
      {"map offset past the fork",
       macBinary(2, "APPL", {}, damaged([&](Bytes& b) { b[kForkMapOffsetField] = 0x7F; })),
       "map past the end"},
      {"reference list pointing back into the type list",
       appleDouble(2, "APPL", damaged([&](Bytes& b) {
                     // The first type's list offset (from the type list) made 2: onto
                     // the type list's own entries.
                     b[map + kMapTypeListOffset + 2 + 6] = 0;
                     b[map + kMapTypeListOffset + 2 + 7] = 2;
                   })),
       "reference list"},
      {"two types sharing one reference list", damaged([&](Bytes& b) {
         // Past the two-byte count, a type entry takes 8 bytes: four of type, two of resource
         // count less one, two of list offset. Copying bytes 6 and 7 of the first entry to 14 and
         // 15 gives both types the same list.
         const size_t types = map + kMapTypeListOffset + 2;
         b[types + 8 + 6] = b[types + 6];
         b[types + 8 + 7] = b[types + 7];
       }),
       "overlap"},
      {"resource length past the data", damaged([&](Bytes& b) { b[256] = 0x10; }), "past the end"},
      {"AppleDouble entry past the file", damaged([&](Bytes&) {}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.file;
    if (std::string(c.reason).empty()) {
      // Here the wrapper is damaged and not the fork: the file ends 10 bytes before the end its
      // entry table gives for the fork.
      file = appleDouble(2, "APPL", fork);
      file.resize(file.size() - 10);
    }
    MacContents contents;
    std::string error;
    const MemoryBytes bytes(file.data(), file.size());
    EXPECT_FALSE(readMacContents(bytes, &contents, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A line break in the message would split the report in two.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    Picture picture;
    std::string opened;
    EXPECT_FALSE(picture.open(write("damaged", file), &opened));
    // open must hand on the container's own message unchanged, not replace it with a general one
    // about an unknown file.
    EXPECT_EQ(opened, error);
  }
}

// Runs of characters that are not kept become one underscore, and none remains at either end: the
// leading dots and slashes of the second case vanish and its inner slash becomes the underscore. A
// name with nothing to keep gives an empty part.
TEST(ContainerNames, NamesAreMadeSafeForFileSystems) {
  const struct {
    const char* name;
    const char* part;
  } cases[] = {{"Title", "Title"},
               {"../../etc/passwd", "etc_passwd"},
               {"a:b/c d", "a_b_c_d"},
               {"\xA5 Menu \xA5", "Menu"},
               {"...", ""},
               {"caf\x8E", "caf"}};
  for (const auto& c : cases) EXPECT_EQ(safeNamePart(c.name), c.part) << c.name;
  // Reports give names in UTF-8.
  EXPECT_EQ(macRomanToUtf8("caf\x8E \xA5 \xD2x\xD3"), "caf\u00e9 \u2022 \u201cx\u201d");
  // A control character becomes a question mark, so a resource name cannot break a report into two
  // lines.
  EXPECT_EQ(macRomanToUtf8("a\nb"), "a?b");
  // Long names are cut to 64 characters; the 300 here would exceed the 255 bytes that common file
  // systems allow a name.
  EXPECT_EQ(safeNamePart(std::string(300, 'x')).size(), 64u);
}

}  // namespace
