/*
 * Turns the filter module's numeric results into phrases that can follow a file name in an error
 * message. Each known code has its own text.
 */
#include "host/pict/messages.h"

#include "filter/result_codes.h"

std::string describeResult(int32_t result) {
  switch (result) {
    case FLT_OK:
      return "no error";
    case FLT_ERR_MEMORY:
      return "not enough memory";
    // Here the end of the picture counts as a reason for failure: it came without a bitmap being
    // found.
    case FLT_END_OF_PICTURE:
      return "the picture holds no bitmap (drawing commands only)";
    case FLT_ERR_WRITE:
      return "could not write the file (disk full?)";
    case FLT_ERR_FORMAT:
      return "not a PICT file, or a damaged one";
    case FLT_ERR_NOT_PICT:
      return "not a PICT picture this filter decodes (its depth is not 1, 4, 8, 24 or 32 bits)";
    case FLT_ERR_OPEN:
      return "cannot open the file";
    case FLT_ERR_CREATE:
      return "cannot create the file";
    case FLT_ERR_COMPRESSION:
      return "QuickTime-compressed pictures are not supported";
    case FLT_ERR_BITS_PER_PIXEL:
      return "unsupported depth";
    default:
      // An unlisted code keeps its number, so it can still be looked up.
      return "failed with result " + std::to_string(result);
  }
}
