// Drawings through the picture library: described as drawings before their
// pixels, drawn into rows at the canvas's size; pictures of pixel maps the
// module refuses (16 bits) drawn as drawings; a picture of pixel maps alone
// left to the module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/picture/picture.h"
#include "tests/support/drawing_builder.h"
#include "tests/support/picture_files.h"

namespace {

class PictureDrawings : public PictureFileTest {};

TEST_F(PictureDrawings, ADrawingIsDescribedAndDrawnAtItsCanvas) {
  DrawingBuilder d({0, 0, 30, 40});
  d.rectOp(0x0031, {5, 5, 10, 10}).rectOp(0x0050, {0, 0, 30, 40});
  Picture picture;
  std::string error;
  ASSERT_TRUE(picture.open(write("shapes.pict", d.build()), &error)) << error;
  PictureDescription description;
  ASSERT_TRUE(picture.describe(&description, &error)) << error;
  EXPECT_EQ(description.kind, PictureKind::Drawing);
  EXPECT_EQ(description.operations, 2);
  EXPECT_EQ(description.width, 40);
  EXPECT_EQ(description.height, 30);
  EXPECT_EQ(drawingSummaryText(description), "drawing of 2 operations");

  std::unique_ptr<RowSource> rows = picture.openRows({255, 255, 255}, &error);
  ASSERT_NE(rows, nullptr) << error;
  EXPECT_EQ(rows->info().width, 40);
  EXPECT_EQ(rows->info().height, 30);
  std::vector<uint8_t> row(rowSize(rows->info()));
  for (int y = 0; y < 6; ++y) ASSERT_TRUE(rows->readRow(row.data(), &error)) << error;
  EXPECT_EQ(row[3 * 7], 0);     // inside the painted rectangle
  EXPECT_EQ(row[3 * 20], 255);  // inside the oval's frame
}

TEST_F(PictureDrawings, SixteenBitMapsTheModuleRefusesAreDrawn) {
  DrawingBuilder d({0, 0, 1, 2});
  d.op(0x009A).u32(0xFF).u16(0x8004).u16(0).u16(0).u16(1).u16(2);
  d.u16(0).u16(1).u32(0).u32(0x00480000).u32(0x00480000);
  d.u16(16).u16(16).u16(3).u16(5).u32(0).u32(0).u32(0);
  d.u16(0).u16(0).u16(1).u16(2).u16(0).u16(0).u16(1).u16(2).u16(0);
  d.u16(0x7C00).u16(0x001F);  // red, blue; a row under 8 bytes is stored as it is
  Picture picture;
  std::string error;
  ASSERT_TRUE(picture.open(write("sixteen.pict", d.build()), &error)) << error;
  PictureDescription description;
  ASSERT_TRUE(picture.describe(&description, &error)) << error;
  // Drawn, but described as the picture of pixels it is.
  EXPECT_TRUE(picture.isDrawing());
  EXPECT_EQ(description.kind, PictureKind::Pixels);
  EXPECT_EQ(description.bitsPerPixel, 16);
  EXPECT_EQ(description.width, 2);
  std::unique_ptr<RowSource> rows = picture.openRows({255, 255, 255}, &error);
  ASSERT_NE(rows, nullptr) << error;
  uint8_t row[6];
  ASSERT_TRUE(rows->readRow(row, &error)) << error;
  EXPECT_EQ((std::vector<uint8_t>(row, row + 6)), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
}

TEST_F(PictureDrawings, PixelMapsAloneStayTheModules) {
  const Bytes file = indexedPicture(8, 4, {{255, 0, 0}, {0, 0, 255}}, {{0, 1, 0, 1}, {1, 0, 1, 0}});
  Picture picture;
  std::string error;
  ASSERT_TRUE(picture.open(write("pixels.pict", file), &error)) << error;
  PictureDescription description;
  ASSERT_TRUE(picture.describe(&description, &error)) << error;
  EXPECT_EQ(description.kind, PictureKind::Pixels);
  EXPECT_FALSE(picture.isDrawing());
  EXPECT_EQ(picture.openRows({255, 255, 255}, &error), nullptr);
  EXPECT_EQ(error, "");
}

TEST_F(PictureDrawings, DamagedDrawingsAreRefusedWithTheReason) {
  DrawingBuilder d({0, 0, 10, 10});
  d.rectOp(0x0031, {0, 0, 5, 5}).op(0x0013).u16(9).bytes(Bytes(8, 0));
  Picture picture;
  std::string error;
  ASSERT_TRUE(picture.open(write("damaged.pict", d.build()), &error)) << error;
  PictureDescription description;
  EXPECT_FALSE(picture.describe(&description, &error));
  EXPECT_EQ(error, "damaged PICT drawing (a pattern of unknown type 9)");
}

}  // namespace
