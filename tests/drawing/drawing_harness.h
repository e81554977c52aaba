// Reading and painting test drawings, and a canvas of pixels to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/painting/reduced_painting.h"
#include "tests/support/drawing_builder.h"

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Rgb> rgb;

  Rgb at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  void set(int x, int y, Rgb c) { rgb[size_t(y) * size_t(width) + size_t(x)] = c; }
  bool operator==(const Pixels&) const = default;
  // Pixels of exactly this colour.
  int count(Rgb c) const;
  // The smallest rectangle holding every pixel not of `background`:
  // {top, left, bottom, right}, all 0 when there is none.
  DrawRect bounds(Rgb background = {255, 255, 255}) const;
};

// The file read as a drawing; fails the test when it is refused.
Drawing readTestDrawing(const Bytes& file);
// The message the reader refuses the file with, or "" when it reads it.
std::string drawingError(const Bytes& file);
// The drawing painted at its own resolution (dpi 0) or at `dpi`, over white;
// below its own, reduced from bands of at most `bandPixels`.
Pixels paintTestDrawing(const Bytes& file, int dpi = 0, int64_t bandPixels = kReductionBandPixels);
// Every pixel `factor` times in each direction.
Pixels enlarged(const Pixels& pixels, int factor);
// The mean difference of two canvases of one size, per component (0..255).
double meanDifference(const Pixels& a, const Pixels& b);
// The first differing pixel as text, or "" when equal.
std::string firstDifference(const Pixels& got, const Pixels& want);

// A PNG file's pixels composited over white; none when it cannot be read.
Pixels loadPng(const std::string& path);

// A directory of the test's own for vector outputs and their renderings.
class VectorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("drawing-vectors-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  std::filesystem::path dir_;
};

inline constexpr Rgb kWhiteRgb{255, 255, 255};
inline constexpr Rgb kBlackRgb{0, 0, 0};
