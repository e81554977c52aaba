// The picture library as every host reads through it: what a picture
// holds before its pixels, and its rows, for pictures of pixel maps (with
// and without the preamble) and QuickTime pictures, described as `pict
// info` describes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/picture/picture.h"
#include "tests/support/pict_builder.h"
#include "tests/support/picture_files.h"

namespace {

// Keeps what a picture delivers for later comparison. begin must come before writeRow, because the
// stored RasterInfo gives the number of bytes to copy from each row pointer. Rows are copied, so
// they stay valid after the call returns.
class CollectedRows : public RowSink {
 public:
  bool begin(const RasterInfo& info, std::string*) override {
    info_ = info;
    return true;
  }
  bool writeRow(const uint8_t* row, std::string*) override {
    rows_.emplace_back(row, row + rowSize(info_));
    return true;
  }
  bool finish(std::string*) override {
    finished_ = true;
    return true;
  }
  RasterInfo info_;
  std::vector<Bytes> rows_;
  bool finished_ = false;
};

class PictureLibrary : public PictureFileTest {};

// Returns what the command writes to standard output. The exit status is dropped, and a pipe that
// cannot be opened gives an empty string, so a failure shows up in the caller's comparison. Lines
// longer than the buffer arrive in pieces and are joined again.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

TEST_F(PictureLibrary, PixelMapsWithAndWithoutThePreamble) {
  const std::vector<Rgb> colors = {{255, 255, 255}, {200, 0, 0}, {0, 0, 0}};
  const std::vector<Bytes> rows = {{0, 1, 2, 1, 0}, {2, 2, 1, 0, 0}, {1, 0, 0, 0, 2}};
  const Bytes file = indexedPicture(8, 5, colors, rows);
  // The same picture without its first 512 bytes, so both files must give identical descriptions
  // and rows apart from hasPreamble.
  const Bytes bare(file.begin() + 512, file.end());
  for (const auto& [name, bytes] : {std::pair{"whole.pict", file}, std::pair{"bare.pict", bare}}) {
    SCOPED_TRACE(name);
    Picture picture;
    std::string error;
    ASSERT_TRUE(picture.open(write(name, bytes), &error)) << error;
    PictureDescription description;
    ASSERT_TRUE(picture.describe(&description, &error)) << error;
    EXPECT_EQ(description.kind, PictureKind::Pixels);
    EXPECT_EQ(description.width, 5);
    EXPECT_EQ(description.height, 3);
    EXPECT_EQ(description.bitsPerPixel, 8);
    EXPECT_EQ(description.hasPreamble, bytes.size() == file.size());
    EXPECT_TRUE(description.resolution.isScreen());
    // A null source with an empty error is not a failure: it says the picture is not a drawing,
    // and its rows come through read instead.
    EXPECT_EQ(picture.openRows({255, 255, 255}, &error), nullptr);
    EXPECT_EQ(error, "");

    CollectedRows collected;
    ASSERT_TRUE(picture.read(collected, {255, 255, 255}, &error)) << error;
    EXPECT_TRUE(collected.finished_);
    ASSERT_EQ(collected.info_.model, ColorModel::Indexed);
    // The palette may be longer than the file's colour table, so just its first three entries are
    // compared.
    ASSERT_GE(collected.info_.palette.size(), colors.size());
    EXPECT_EQ(std::vector<Rgb>(collected.info_.palette.begin(),
                               collected.info_.palette.begin() + long(colors.size())),
              colors);
    EXPECT_EQ(collected.rows_, rows);
  }
}

TEST_F(PictureLibrary, QuickTimePicturesAreDescribedAsPictInfoDescribesThem) {
  // 4 x 3 raw RGB samples in a CompressedQuickTime opcode.
  Bytes samples;
  // Twelve pixels of three bytes give the 36 bytes expected as the image size. Red rises by 20 per
  // pixel up to 220, so a misplaced pixel or row changes the result.
  for (int i = 0; i < 4 * 3; ++i) samples.insert(samples.end(), {uint8_t(20 * i), 7, 200});
  const std::string raw = write("samples.rgb", samples);
  const std::string picturePath = path("quicktime.pict");
  // The single quotes keep the space that ends the four-character codec name "raw " inside one
  // shell argument.
  run(std::string(PICT_MAKE_QUICKTIME) + " " + picturePath + " 4 3 'raw :24:0:0:4:3:" + raw + "'");

  Picture picture;
  std::string error;
  ASSERT_TRUE(picture.open(picturePath, &error)) << error;
  PictureDescription description;
  ASSERT_TRUE(picture.describe(&description, &error)) << error;
  EXPECT_EQ(description.kind, PictureKind::QuickTime);
  const std::string said =
      std::to_string(description.width) + " x " + std::to_string(description.height) + ", " +
      std::to_string(description.bitsPerPixel) + " bits per pixel, image size " +
      std::to_string(description.imageSize) + " bytes, " + description.compression + "\n";
  EXPECT_EQ(said, "4 x 3, 24 bits per pixel, image size 36 bytes, QuickTime raw\n");
  // The tool puts the path and a colon before the same sentence, so a change of wording on either
  // side fails here.
  EXPECT_EQ(run(std::string(PICT_BINARY) + " info " + picturePath), picturePath + ": " + said);

  CollectedRows collected;
  ASSERT_TRUE(picture.read(collected, {255, 255, 255}, &error)) << error;
  ASSERT_EQ(collected.info_.model, ColorModel::Rgb);
  // Joining the rows and comparing them with the packed samples also shows that rows carry no
  // padding: three rows of 12 bytes make 36.
  Bytes all;
  for (const Bytes& row : collected.rows_) all.insert(all.end(), row.begin(), row.end());
  EXPECT_EQ(all, samples);
}

TEST_F(PictureLibrary, WhatCannotBeReadIsSaidInOneLine) {
  Picture picture;
  std::string error;
  EXPECT_FALSE(picture.open(path("missing.pict"), &error));
  EXPECT_FALSE(error.empty());

  // Opening succeeds for a file that can be read but is no PICT; the refusal comes from describe
  // and from read. The error is cleared before read so that the second message cannot be left over
  // from the first.
  Picture text;
  error.clear();
  ASSERT_TRUE(text.open(write("text.pict", Bytes(700, 'a')), &error)) << error;
  PictureDescription description;
  EXPECT_FALSE(text.describe(&description, &error));
  EXPECT_EQ(error, "not a PICT file");
  CollectedRows collected;
  error.clear();
  EXPECT_FALSE(text.read(collected, {255, 255, 255}, &error));
  EXPECT_EQ(error, "not a PICT file");
  EXPECT_TRUE(collected.rows_.empty());
}

}  // namespace
