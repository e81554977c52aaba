// The drawing reader and painter: any bytes (a picture from its size word
// on) are read into a drawing or refused as damaged with a reason, each
// QuickTime fallback after its image; a drawing read is painted on a canvas
// of the size its description gives, within a bounded number of pixels for
// its pixel maps and its canvas, or refused as damaged or too costly to
// draw.
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/fuzz_invariant.h"
#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/reading/drawing_reader.h"
#include "tests/support/test_kernel.h"

// Fontconfig keeps the fonts it has looked up for the life of the process;
// and while fuzzing, a font face that Pango's font map caches for names the
// FontName opcode makes up was once seen as unreachable inside Cairo
// between inputs (not again when that input ran alone). Neither is a leak
// of ours: the sanitizer build's drawing tests check our own Cairo objects.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libcairo.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader asks the kernel for nothing; the test kernel would say so.
  TestKernel kernel;
  Drawing drawing;
  std::string error;
  PixelLimits limits;
  limits.maxPixels = int64_t(1) << 20;
  if (!readDrawing(data, size, limits, &drawing, &error)) {
    require(error.rfind("damaged PICT drawing (", 0) == 0, "a refusal says the drawing is damaged");
    return 0;
  }
  require(kernel.calls().empty(), "reading a drawing in memory makes no kernel call");
  for (size_t i = 0; i < drawing.operations.size(); ++i) {
    const int32_t image = drawing.operations[i].fallbackFor;
    require(image < 0 || (size_t(image) < i && std::holds_alternative<QuickTimeOperation>(
                                                   drawing.operations[size_t(image)].what)),
            "a fallback follows the QuickTime image it stands for");
  }
  require(drawing.drawingOperations() >= 0, "fallbacks are counted once");
  CanvasChoice choice;
  choice.maxPixels = int64_t(1) << 18;
  DrawingCanvas canvas;
  if (!drawingCanvas(drawing, choice, &canvas, &error)) {
    require(!error.empty(), "a refused canvas has a reason");
    return 0;
  }
  require(canvas.width > 0 && canvas.height > 0 &&
              int64_t(canvas.width) * canvas.height <= choice.maxPixels,
          "the canvas has a size within the limit");
  cairo_surface_t* surface = paintRaster(drawing, canvas, kWhite, {}, &error);
  if (surface == nullptr) {
    // A canvas within the limit is made; what it holds may be damaged or
    // cost more than its bytes allow.
    require(error.rfind("damaged PICT drawing (", 0) == 0 ||
                error.rfind("too costly to draw (", 0) == 0 ||
                error.rfind("cannot draw the drawing (", 0) == 0,
            "a painting refused is damaged, too costly or one Cairo cannot draw");
    return 0;
  }
  require(cairo_image_surface_get_width(surface) == canvas.width &&
              cairo_image_surface_get_height(surface) == canvas.height,
          "the painting is the canvas's size");
  cairo_surface_destroy(surface);
  return 0;
}
