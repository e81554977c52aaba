/*
 * Draws a source in a transfer mode, which combines its pixels with those below. The source is
 * recorded, rendered to a layer with coverage, and met with what lies under it: an image target's
 * own pixels, changed in place, or for a vector target a patch that the under callback paints. A
 * vector result goes back as a flat colour through the source's coverage when a single colour
 * comes out, and otherwise as a raster patch. Positions are in patch pixels, which are device
 * units times the scale.
 */
#include "host/picture/drawing/painting/pixel_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/picture/drawing/painting/transfer_arithmetic.h"

namespace {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Boxes that do not meet give a zero or negative size, which empty() reports; test it before using
// the size.
Box intersect(Box a, Box b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

constexpr double kLimit = 1 << 30;

// Grows to whole pixels: x = 1.2 with width 2 covers 1 to 4, a width of 3. Edges are clamped
// before the casts, as a double beyond int's range has no defined conversion; NaN and infinity
// become 0.
Box outward(double x, double y, double width, double height) {
  auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0; };
  const int left = int(std::floor(clamp(x))), top = int(std::floor(clamp(y)));
  const int right = int(std::ceil(clamp(x + width))), bottom = int(std::ceil(clamp(y + height)));
  return {left, top, right - left, bottom - top};
}

// The clip of `cr` as rectangles of patch pixels, applied to `to`; false
// when the clip is no set of rectangles (the patch then covers all the
// source draws).
void copyClip(cairo_t* cr, cairo_t* to, double scale) {
  cairo_save(cr);
  // With the identity matrix the rectangles come back in device units, whatever matrix the caller
  // has set.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  if (list->status == CAIRO_STATUS_SUCCESS) {
    cairo_new_path(to);
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      cairo_rectangle(to, r.x * scale, r.y * scale, r.width * scale, r.height * scale);
    }
    cairo_clip(to);
  }
  cairo_rectangle_list_destroy(list);
}

// The part of the device space `cr` draws in, as patch pixels.
Box clipBox(cairo_t* cr, double scale) {
  double x1, y1, x2, y2;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  return outward(x1 * scale, y1 * scale, (x2 - x1) * scale, (y2 - y1) * scale);
}

DrawColor colorOf(uint32_t pixel) {
  return {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
}

uint32_t pixelOf(DrawColor c, uint32_t alpha) {
  return alpha << 24 | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

// A premultiplied layer pixel's colour and coverage.
DrawColor unpremultiplied(uint32_t pixel, uint32_t alpha) {
  // Divides by alpha, so alpha must not be 0; half of it is added to round. A component of 64 at
  // alpha 128 gives (64 * 255 + 64) / 128 = 128. The cap holds back a component that exceeds its
  // alpha.
  auto component = [&](int shift) {
    return uint8_t(std::min<uint32_t>(255, (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha));
  };
  return {component(16), component(8), component(0)};
}

// Weighs by coverage and rounds to nearest: 200 over 100 at alpha 51 gives (100 * 204 + 200 * 51 +
// 127) / 255 = 120.
uint8_t mixComponent(uint8_t under, uint8_t over, uint32_t alpha) {
  return uint8_t((under * (255 - alpha) + over * alpha + 127) / 255);
}

uint32_t* rowOf(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
}

}  // namespace

double patchScale(cairo_t* cr) {
  // A vector page's patch is coarser where 288 dpi would pass the limit.
  const Box page = clipBox(cr, 1);
  const double area = std::max(1.0, double(page.width) * double(page.height));
  // The root is there because the scale counts on both axes: once the limit applies, four times
  // the page area halves it.
  return std::min(kPatchScale, std::sqrt(kLargestPatch / area));
}

void drawTransferred(cairo_t* cr, const PixelTransfer& transfer, const SourceDrawing& source,
                     const UnderPainting& under) {
  cairo_surface_t* target = cairo_get_target(cr);
  const bool raster = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
  const double scale = raster ? 1 : patchScale(cr);
  cairo_matrix_t toPatch, user;
  cairo_get_matrix(cr, &user);
  cairo_matrix_t scaling;
  cairo_matrix_init_scale(&scaling, scale, scale);
  // The first matrix applies first: user space to device space, then to patch pixels.
  cairo_matrix_multiply(&toPatch, &user, &scaling);

  // The source alone, on a recording surface whose space is patch pixels,
  // for the box it covers.
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* record = cairo_create(recording);
  cairo_set_antialias(record, cairo_get_antialias(cr));
  cairo_set_tolerance(record, cairo_get_tolerance(cr));
  // Done before the matrix is set, since the clip's rectangles are already in patch pixels.
  copyClip(cr, record, scale);
  cairo_set_matrix(record, &toPatch);
  source(record);
  cairo_destroy(record);
  double x, y, width, height;
  cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
  Box box = intersect(outward(x, y, width, height), clipBox(cr, scale));
  if (raster) {
    // The loop below writes through raw row pointers, so the box must stay on the surface.
    box = intersect(
        box, {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
  }
  cairo_surface_t* layer =
      box.empty() || (!raster && double(box.width) * box.height > kLargestPatch)
          ? nullptr
          : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height);
  if (layer == nullptr || cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
    if (layer != nullptr) cairo_surface_destroy(layer);
    cairo_surface_destroy(recording);
    return;
  }
  cairo_t* onLayer = cairo_create(layer);
  cairo_set_source_surface(onLayer, recording, -box.x, -box.y);
  cairo_paint(onLayer);
  cairo_destroy(onLayer);
  cairo_surface_destroy(recording);
  cairo_surface_flush(layer);

  // What lies under: the image surface's own pixels, or a patch painted.
  cairo_surface_t* below = target;
  int belowX = box.x, belowY = box.y;
  cairo_surface_t* patch = nullptr;
  if (!raster) {
    below = cairo_image_surface_create(CAIRO_FORMAT_RGB24, box.width, box.height);
    patch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height);
    if (cairo_surface_status(below) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(patch) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(below);
      cairo_surface_destroy(patch);
      cairo_surface_destroy(layer);
      return;
    }
    cairo_t* onBelow = cairo_create(below);
    // Takes the target's device space to patch pixels, with the box's corner at the origin.
    cairo_translate(onBelow, -box.x, -box.y);
    cairo_scale(onBelow, scale, scale);
    under(onBelow);
    cairo_destroy(onBelow);
    belowX = belowY = 0;
  }
  // Cairo's pending drawing must be in memory before the pixels are read and written directly.
  cairo_surface_flush(below);
  // Whether the patch puts down one colour wherever the source covers:
  // then a vector page takes that colour through the source's coverage.
  bool uniform = true, covered = false;
  DrawColor only{};
  for (int row = 0; row < box.height; ++row) {
    const uint32_t* sourceRow = rowOf(layer, row);
    uint32_t* belowRow = rowOf(below, belowY + row) + belowX;
    uint32_t* patchRow = patch != nullptr ? rowOf(patch, row) : nullptr;
    for (int column = 0; column < box.width; ++column) {
      const uint32_t alpha = sourceRow[column] >> 24;
      if (patchRow != nullptr) patchRow[column] = 0;
      // Uncovered pixels keep what they had, and unpremultiplied would divide by zero.
      if (alpha == 0) continue;
      const DrawColor destination = colorOf(belowRow[column]);
      const DrawColor made =
          transferPixel(transfer, unpremultiplied(sourceRow[column], alpha), destination);
      if (patchRow != nullptr) {
        uniform = uniform && (!covered || made == only);
        only = made;
        covered = true;
        // Premultiplied, put down over the vector drawing under it.
        const DrawColor clear{};
        // Mixing over black multiplies by alpha: 200 at alpha 128 gives (200 * 128 + 127) / 255 =
        // 100.
        patchRow[column] = pixelOf(
            {mixComponent(clear.red, made.red, alpha), mixComponent(clear.green, made.green, alpha),
             mixComponent(clear.blue, made.blue, alpha)},
            alpha);
      } else {
        belowRow[column] = pixelOf({mixComponent(destination.red, made.red, alpha),
                                    mixComponent(destination.green, made.green, alpha),
                                    mixComponent(destination.blue, made.blue, alpha)},
                                   0xFF);
      }
    }
  }
  cairo_surface_destroy(layer);
  if (raster) {
    // The pixels were changed without Cairo, so it must be told before it draws there again.
    cairo_surface_mark_dirty_rectangle(target, box.x, box.y, box.width, box.height);
    return;
  }
  cairo_surface_destroy(below);
  if (uniform && covered) {
    cairo_surface_destroy(patch);
    cairo_push_group(cr);
    // Runs the source a second time, so it must draw the same both times. The mask takes the
    // group's alpha alone; its colours give way to the one found.
    source(cr);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, only.red / 255.0, only.green / 255.0, only.blue / 255.0);
    cairo_mask(cr, coverage);
    cairo_restore(cr);
    cairo_pattern_destroy(coverage);
    return;
  }
  cairo_surface_mark_dirty(patch);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Back from patch pixels to device units: at scale 4, patch pixel 40 falls on 10.
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, patch, box.x, box.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(patch);
}
