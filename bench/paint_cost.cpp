// What painting real drawings costs against the painter's budget: for each
// file, the pixels its operations charge at its own resolution, per byte of
// the picture, and the time painting takes. Usage: paint_cost FILE...
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/painting/cairo_painter.h"
#include "host/picture/drawing/reading/drawing_reader.h"
#include "tests/support/test_kernel.h"

// Takes each file named on the command line through reading, the choice of a canvas and painting
// on an off-screen Cairo surface, then prints its cost and, at the end, the highest cost per byte.
// A file that cannot be read or gets no canvas is reported and skipped. One whose painting fails
// is still measured up to that point and has its error appended.
int main(int argc, char** argv) {
  TestKernel kernel;
  double worst = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const int64_t start = pictureStart(bytes.data(), bytes.size());
    Drawing drawing;
    std::string error;
    // A negative start is tested first, so the pointer and remaining size are never formed from
    // it; the error text is then still empty.
    if (start < 0 || !readDrawing(bytes.data() + start, bytes.size() - size_t(start), PixelLimits{},
                                  &drawing, &error)) {
      std::printf("%s: not read (%s)\n", argv[i], error.c_str());
      continue;
    }
    DrawingCanvas canvas;
    if (!drawingCanvas(drawing, CanvasChoice{}, &canvas, &error)) {
      std::printf("%s: no canvas (%s)\n", argv[i], error.c_str());
      continue;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, canvas.width, canvas.height);
    cairo_t* cr = cairo_create(surface);
    const Rect& space = drawing.space;
    cairo_scale(cr, double(canvas.width) / space.width(), double(canvas.height) / space.height());
    // Cairo applies the later call to a point first: the translation, then the scale. With a space
    // from 100 to 300 on a canvas 400 wide, x = 150 moves to 50 and lands at 100.
    cairo_translate(cr, -space.left, -space.top);
    PaintOptions options;
    options.exact = canvas.exact;
    options.patternOrigin = {space.left, space.top};
    // A budget no real picture reaches: what is spent is the measure.
    PaintBudget budget(drawing.pictureBytes, 1e12);
    const auto began = std::chrono::steady_clock::now();
    const bool painted = paintDrawing(cr, drawing, options, budget, &error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // For example, 5,000,000 pixels spent on a 20,000-byte picture are 250 a byte.
    const double perByte = budget.spent() / double(drawing.pictureBytes);
    if (perByte > worst) worst = perByte;
    std::printf("%s: %zu bytes, %d x %d, %.0f pixels, %.0f a byte, %.3f s%s%s\n", argv[i],
                drawing.pictureBytes, canvas.width, canvas.height, budget.spent(), perByte, seconds,
                painted ? "" : ", ", painted ? "" : error.c_str());
  }
  std::printf("highest: %.0f pixels a byte\n", worst);
  return 0;
}
