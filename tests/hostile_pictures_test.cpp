// Hostile pictures through the picture library as every host reads them:
// each is refused with its reason or drawn, in raster and vector output,
// within the painter's budget; none crashes. How long each takes and how
// much memory it holds is measured in bench/hostile_bench.cpp.
#include "tests/support/hostile_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/picture/picture.h"
#include "tests/support/hostile_images.h"
#include "tests/support/picture_files.h"

namespace {

class HostilePictures : public PictureFileTest {
 protected:
  // Every row read: "" when all are, else the message.
  std::string rasterOutcome(const Bytes& file, Rgb* firstPixel = nullptr) {
    Picture picture;
    std::string error;
    if (!picture.open(write("hostile.pict", file), &error)) return error;
    std::unique_ptr<RowSource> rows = picture.openRows({255, 255, 255}, &error);
    if (rows == nullptr) return error;
    std::vector<uint8_t> row(rowSize(rows->info()));
    for (int y = 0; y < rows->info().height; ++y) {
      if (!rows->readRow(row.data(), &error)) return error;
      if (y == 0 && firstPixel != nullptr) *firstPixel = {row[0], row[1], row[2]};
    }
    return "";
  }
  std::string vectorOutcome(const Bytes& file) {
    Picture picture;
    std::string error;
    if (!picture.open(write("hostile.pict", file), &error)) return error;
    return picture.writeVector(VectorFormat::Svg, path("hostile.svg"), {255, 255, 255}, &error)
               ? ""
               : error;
  }
};

struct HostileCase {
  std::string name;
  Bytes file;
  std::string refusal;  // part of the message; "" when it is drawn
  // Vector output: the same, unless it is drawn there (a frame written as
  // a path costs its path, not its area).
  bool drawnAsVector = false;
};

TEST_F(HostilePictures, EachIsRefusedWithItsReasonOrDrawn) {
  std::vector<HostileCase> cases = {
      {"a bit map wider than Cairo takes, its row present", wideBitMapDrawing(), ""},
      {"a pixel pattern wider than Cairo takes", widePixelPatternDrawing(),
       "damaged PICT drawing (a pixel pattern of 40000 x 1 pixels"},
      {"a JPEG claiming 16000 x 16000 in a drawing of 64 x 64",
       drawingWithQuickTime(64, "jpeg", 64, 64, claimingSize(jpegOf(64, {0, 0, 255}), 16000)),
       "damaged QuickTime image in the drawing (the JPEG image at byte"},
      {"a JPEG cut short in a drawing",
       [] {
         Bytes jpeg = jpegOf(64, {0, 0, 255});
         jpeg.resize(jpeg.size() / 2);
         return drawingWithQuickTime(64, "jpeg", 64, 64, jpeg);
       }(),
       "damaged QuickTime image in the drawing"},
      {"an interlaced PNG claiming 18900 x 18900 in a drawing",
       drawingWithQuickTime(64, "png ", 64, 64, interlacedPngHeader(18900, 18900)),
       "damaged PNG file (its header claims 18900 x 18900 pixels"},
      {"an interlaced PNG claiming 18900 x 18900 in a QuickTime picture",
       quickTimePicture(64, "png ", 64, 64, interlacedPngHeader(18900, 18900)),
       "damaged PNG file (its header claims 18900 x 18900 pixels"},
      {"raw pixels claiming more rows than they hold in a QuickTime picture",
       quickTimePicture(64, "raw ", 64, 64, Bytes(100, 0)),
       "damaged QuickTime picture (its raw image claims 64 x 64 pixels"},
  };
  for (FrameKind kind : {FrameKind::Rect, FrameKind::Oval, FrameKind::RoundRect, FrameKind::Arc,
                         FrameKind::Polygon, FrameKind::Region}) {
    cases.push_back({"a canvas-sized " + frameKindName(kind) + " framed 3000 times",
                     repeatedFrames(kind, 2000, 3000), "too costly to draw (", true});
  }
  cases.push_back({"a canvas painted 3000 times in an arithmetic mode",
                   repeatedPaints(500, 3000, 34, 0), "too costly to draw ("});
  cases.push_back({"a small canvas painted 5000 times through a clip of 2000 rectangles",
                   repeatedPaints(100, 5000, 8, 2000), "too costly to draw ("});
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raster = rasterOutcome(c.file);
    const std::string vector = vectorOutcome(c.file);
    if (c.refusal.empty()) {
      EXPECT_EQ(raster, "");
    } else {
      EXPECT_NE(raster.find(c.refusal), std::string::npos) << raster;
    }
    if (c.refusal.empty() || c.drawnAsVector) {
      EXPECT_EQ(vector, "");
    } else if (c.name.find("QuickTime picture") == std::string::npos) {
      // A QuickTime picture has no vector output.
      EXPECT_NE(vector.find(c.refusal), std::string::npos) << vector;
    }
  }
}

TEST_F(HostilePictures, PaintsWithinTheBudgetAreDrawn) {
  // A page painted 20 times in an arithmetic mode (on a vector output's
  // patches, each painting what lies under it again: 5 times), and through
  // a clip.
  EXPECT_EQ(rasterOutcome(repeatedPaints(300, 20, 34, 0)), "");
  EXPECT_EQ(vectorOutcome(repeatedPaints(100, 5, 34, 0)), "");
  EXPECT_EQ(rasterOutcome(repeatedPaints(300, 20, 8, 100)), "");
  EXPECT_EQ(vectorOutcome(repeatedPaints(300, 20, 8, 100)), "");
}

TEST_F(HostilePictures, FramesWithinTheBudgetAreDrawn) {
  // A region's frame 20 times on a small canvas, a polygon's 20 times.
  for (FrameKind kind : {FrameKind::Region, FrameKind::Polygon, FrameKind::Oval}) {
    SCOPED_TRACE(frameKindName(kind));
    const Bytes file = repeatedFrames(kind, 300, 20);
    EXPECT_EQ(rasterOutcome(file), "");
    EXPECT_EQ(vectorOutcome(file), "");
  }
}

TEST_F(HostilePictures, AnEmbeddedJpegIsDecodedAtTheSizeItIsDrawn) {
  // 1024 x 1024 pixels drawn at a 32nd of their size: decoded scaled down,
  // its colour where it lands.
  const Bytes file = drawingWithQuickTime(32, "jpeg", 1024, 1024, jpegOf(1024, {0, 0, 255}), 0x800);
  Rgb corner{};
  ASSERT_EQ(rasterOutcome(file, &corner), "");
  // The drawing's one-point rectangle is painted first, the image over it.
  EXPECT_LT(int(corner[0]), 16);
  EXPECT_GT(int(corner[2]), 240);
}

}  // namespace
