// QuickTime pictures built as real writers built them, through the picture
// library: the fallback after each image (PnSize-marked text, a coarse
// pixel map into the image's rectangle) left undrawn when the image
// decodes and drawn when it does not; bands with anything between them;
// QuickTime images among shapes; QuickTime image files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/picture/picture.h"
#include "tests/support/drawing_builder.h"
#include "tests/support/picture_files.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};

// Raw 24-bit samples of a width x height gradient, offset by `seed`.
Bytes gradient(int width, int height, int seed) {
  Bytes data;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      data.push_back(uint8_t(x * 255 / width));
      data.push_back(uint8_t((y + seed) * 37));
      data.push_back(uint8_t(seed * 60 + x + y));
    }
  }
  return data;
}

// The text a writer put for Macs without the codec.
void fallbackText(DrawingBuilder& d) {
  d.penSize(1, 1).textFont(3).textFace(0).textSize(9);
  d.longText({4, 12}, "QuickTime and a").longText({4, 24}, "decompressor are needed");
}

class QuickTimePictures : public PictureFileTest {
 protected:
  struct Read {
    PictureDescription description;
    std::vector<uint8_t> rgb;  // every row
    std::vector<std::string> fallbacks;
  };
  Read read(const std::string& name, const Bytes& bytes) {
    Read result;
    Picture picture;
    std::string error;
    EXPECT_TRUE(picture.open(write(name, bytes), &error)) << error;
    EXPECT_TRUE(picture.describe(&result.description, &error)) << error;
    std::unique_ptr<RowSource> rows = picture.openRows(kWhite, &error);
    EXPECT_NE(rows, nullptr) << name << ": " << error;
    if (rows == nullptr) return result;
    std::vector<uint8_t> row(rowSize(rows->info())), rgb(size_t(rows->info().width) * 3);
    for (int y = 0; y < rows->info().height; ++y) {
      EXPECT_TRUE(rows->readRow(row.data(), &error)) << error;
      expandToRgb(rows->info(), row.data(), rgb.data());
      result.rgb.insert(result.rgb.end(), rgb.begin(), rgb.end());
    }
    result.fallbacks = picture.fallbacksDrawn();
    return result;
  }
};

TEST_F(QuickTimePictures, TheTextFallbackAfterAnImageIsNotDrawn) {
  const Bytes image = gradient(40, 30, 1);
  DrawingBuilder alone({0, 0, 30, 40});
  alone.clipRect({0, 0, 30, 40}).quickTime({0, 0}, "raw ", 24, 40, 30, image);
  DrawingBuilder real({0, 0, 30, 40});
  real.clipRect({0, 0, 30, 40}).quickTime({0, 0}, "raw ", 24, 40, 30, image);
  real.textFallback(fallbackText);

  const Read expected = read("alone.pict", alone.build());
  const Read got = read("fallback.pict", real.build());
  EXPECT_EQ(got.description.kind, PictureKind::QuickTime);
  EXPECT_EQ(got.description.compression, "QuickTime raw");
  EXPECT_EQ(got.description.operations, 0);
  EXPECT_EQ(got.rgb, expected.rgb);
  EXPECT_TRUE(got.fallbacks.empty());
}

TEST_F(QuickTimePictures, EveryBandIsDrawnPastItsFallbackPixelMap) {
  // Three bands of 40 x 10, each followed by a 4 x 1 one-bit preview into
  // its rectangle, a comment between bands.
  const Bytes whole = gradient(40, 30, 2);
  DrawingBuilder banded({0, 0, 30, 40});
  DrawingBuilder alone({0, 0, 30, 40});
  for (int16_t band = 0; band < 3; ++band) {
    const Bytes rows(whole.begin() + band * 1200, whole.begin() + (band + 1) * 1200);
    const int16_t top = int16_t(band * 10);
    banded.quickTime({0, top}, "raw ", 24, 40, 10, rows);
    banded.bitMap({top, 0, int16_t(top + 10), 40}, 4, 1, {0xA0, 0});
    banded.longComment(100, {1, 2});
    alone.quickTime({0, top}, "raw ", 24, 40, 10, rows);
  }
  const Read expected = read("alone.pict", alone.build());
  const Read got = read("banded.pict", banded.build());
  EXPECT_EQ(got.description.kind, PictureKind::QuickTime);
  EXPECT_EQ(got.description.compression, "QuickTime raw (3 images)");
  EXPECT_EQ(got.rgb, expected.rgb);
  // ... and the bands are the whole image.
  EXPECT_EQ(got.rgb, whole);
}

TEST_F(QuickTimePictures, APixelMapElsewhereOrAfterAShapeIsNoFallback) {
  const Bytes image = gradient(20, 10, 3);
  DrawingBuilder d({0, 0, 20, 20});
  d.quickTime({0, 0}, "raw ", 24, 20, 10, image);
  d.bitMap({10, 0, 20, 20}, 2, 1, {0xC0, 0});  // below the image: drawn
  const Read got = read("below.pict", d.build());
  EXPECT_EQ(got.description.kind, PictureKind::Drawing);
  EXPECT_EQ(got.rgb[3 * 20 * 15], 0);  // the map's black, row 15

  DrawingBuilder after({0, 0, 10, 20});
  after.quickTime({0, 0}, "raw ", 24, 20, 10, image);
  after.rectOp(0x0031, {0, 0, 1, 1});
  after.bitMap({0, 0, 10, 20}, 2, 1, {0xC0, 0});  // after a shape: drawn over the image
  const Read over = read("after.pict", after.build());
  EXPECT_EQ(over.description.kind, PictureKind::Drawing);
  EXPECT_EQ(over.rgb, std::vector<uint8_t>(over.rgb.size(), 0));
}

TEST_F(QuickTimePictures, ShapesAroundAnImageAreDrawnAndItsFallbackIsNot) {
  const Bytes image = gradient(20, 10, 4);
  auto drawing = [&](bool withFallback) {
    DrawingBuilder d({0, 0, 30, 30});
    d.rectOp(0x0031, {0, 0, 30, 4});  // PaintRect: a black strip on the left
    d.quickTime({8, 8}, "raw ", 24, 20, 10, image);
    if (withFallback) d.textFallback(fallbackText);
    d.rectOp(0x0031, {26, 0, 30, 30});  // and one along the bottom
    return d.build();
  };
  const Read expected = read("plain.pict", drawing(false));
  const Read got = read("real.pict", drawing(true));
  EXPECT_EQ(got.description.kind, PictureKind::Drawing);
  EXPECT_EQ(got.description.operations, 2);
  EXPECT_EQ(got.rgb, expected.rgb);
  // The image in its place, the shapes black.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const size_t at = 3 * (size_t(y + 8) * 30 + size_t(x + 8));
      ASSERT_EQ(got.rgb[at], image[3 * size_t(y * 20 + x)]) << x << ", " << y;
    }
  }
  EXPECT_EQ(got.rgb[3 * (15 * 30 + 1)], 0);
  EXPECT_EQ(got.rgb[3 * (28 * 30 + 15)], 0);
}

TEST_F(QuickTimePictures, AnImageThatDoesNotDecodeLeavesItsFallbackDrawn) {
  DrawingBuilder real({0, 0, 30, 140});
  real.quickTime({0, 0}, "kpcd", 24, 140, 30, Bytes(64, 7));
  real.textFallback(fallbackText);
  DrawingBuilder textOnly({0, 0, 30, 140});
  fallbackText(textOnly);

  const Read expected = read("text.pict", textOnly.build());
  const Read got = read("kpcd.pict", real.build());
  EXPECT_EQ(got.description.kind, PictureKind::QuickTime);
  EXPECT_EQ(got.description.compression, "QuickTime 'kpcd'");
  EXPECT_EQ(got.rgb, expected.rgb);
  EXPECT_NE(got.rgb, std::vector<uint8_t>(got.rgb.size(), 255));
  ASSERT_EQ(got.fallbacks.size(), 1u);
  EXPECT_NE(got.fallbacks[0].find("QuickTime codec 'kpcd'"), std::string::npos) << got.fallbacks[0];
}

TEST_F(QuickTimePictures, ImageFilesAreReadLikeTheOpcode) {
  const Bytes image = gradient(12, 5, 5);
  // An idsc atom with the description, a colour profile passed over, the
  // idat atom with the data.
  DrawingBuilder picture({0, 0, 5, 12});
  picture.quickTime({0, 0}, "raw ", 24, 12, 5, image);
  const Bytes pict = picture.build();
  const size_t description = 552 + 2 + 4 + 68;
  PictBuilder file;
  file.u32(8 + 86).bytes({'i', 'd', 's', 'c'});
  file.bytes(Bytes(pict.begin() + long(description), pict.begin() + long(description + 86)));
  file.u32(8 + 3).bytes({'i', 'i', 'c', 'c', 1, 2, 3});
  file.u32(uint32_t(8 + image.size())).bytes({'i', 'd', 'a', 't'}).bytes(image);
  const Bytes qtif = file.build();

  const Read expected = read("opcode.pict", pict);
  const Read got = read("image.qtif", qtif);
  EXPECT_EQ(got.description.kind, PictureKind::QuickTime);
  EXPECT_TRUE(got.description.imageFile);
  EXPECT_EQ(got.description.width, 12);
  EXPECT_EQ(got.description.compression, "QuickTime raw");
  EXPECT_EQ(got.rgb, expected.rgb);

  // Cut anywhere, or an atom's size past the end, it is refused with a
  // reason.
  for (size_t cut : {size_t(12), size_t(40), size_t(100), qtif.size() - 1}) {
    Picture damaged;
    std::string error;
    ASSERT_TRUE(
        damaged.open(write("cut.qtif", Bytes(qtif.begin(), qtif.begin() + long(cut))), &error));
    PictureDescription description;
    if (damaged.describe(&description, &error)) {
      EXPECT_EQ(damaged.openRows(kWhite, &error), nullptr) << "cut at " << cut;
    }
    EXPECT_NE(error.find("QuickTime"), std::string::npos) << "cut at " << cut << ": " << error;
  }
}

}  // namespace
