/*
 * Turns what an operation could paint into a pixel count and adds it up against a limit fixed at
 * construction. On an image surface, boxes and paths are cut to the clip and converted to device
 * pixels before they reach charge, which alone changes the sum.
 */
#include "host/picture/drawing/painting/paint_budget.h"

#include <algorithm>
#include <cmath>

// At scale 1 a picture of 1000 bytes may paint 67108864 + 65536 * 1000 = 132644864 pixels; a scale
// below 1 does not lower that.
PaintBudget::PaintBudget(size_t pictureBytes, double scale)
    : pictureBytes_(pictureBytes),
      allowed_((double(kPaintAllowance) + double(kPaintPixelsPerByte) * double(pictureBytes)) *
               std::max(scale, 1.0)) {}

bool PaintBudget::charge(double pixels) {
  // Written this way so that NaN, too, counts as zero and cannot spoil the sum.
  if (!(pixels >= 0)) pixels = 0;
  if (spent_ + pixels > allowed_) return false;
  spent_ += pixels;
  return true;
}

bool PaintBudget::chargeBox(cairo_t* cr, double left, double top, double right, double bottom,
                            double weight) {
  // A weight above 1 means drawing pixel by pixel, so it is charged by area on a vector surface
  // too.
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE && weight <= 1) {
    return charge(double(kVectorOperationCost));
  }
  double clipLeft, clipTop, clipRight, clipBottom;
  cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
  const double width = std::min(right, clipRight) - std::max(left, clipLeft);
  const double height = std::min(bottom, clipBottom) - std::max(top, clipTop);
  if (!(width > 0 && height > 0)) return true;
  // User units to device pixels: the painter's matrices scale and
  // translate, never rotate.
  double unitX = 1, unitY = 1;
  cairo_user_to_device_distance(cr, &unitX, &unitY);
  return charge(width * height * std::abs(unitX * unitY) * weight);
}

// Path extents ignore the clip; chargeBox cuts them to it.
bool PaintBudget::chargePath(cairo_t* cr, double weight) {
  double left, top, right, bottom;
  cairo_path_extents(cr, &left, &top, &right, &bottom);
  return chargeBox(cr, left, top, right, bottom, weight);
}

std::string PaintBudget::refusal() const {
  const auto millions = [](double pixels) {
    return std::to_string(int64_t(std::ceil(pixels / 1e6)));
  };
  return "too costly to draw (its operations would paint more than " + millions(allowed_) +
         " million pixels, the most a picture of " + std::to_string(pictureBytes_) +
         " bytes may paint)";
}
