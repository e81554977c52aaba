/*
 * Turns the module's result codes into messages for the user. Each public function first handles
 * the codes whose meaning depends on the operation, then leaves the others to describeCommon.
 */
#include "host/picture/messages.h"

#include "base/result_codes.h"

namespace {

std::string describeCommon(int32_t result) {
  switch (result) {
    case FLT_ERR_MEMORY:
      return "not enough memory for the picture";
    case FLT_ERR_OPEN:
      return "cannot open the file";
    case FLT_ERR_CREATE:
      return "cannot create the output file";
    case FLT_ERR_WRITE:
      return "cannot write the output file (is the disk full?)";
    case FLT_ERR_COMPRESSION:
      return "QuickTime-compressed pictures are not supported";
    case FLT_END_OF_PICTURE:
      return "the picture holds no bitmap, only drawing commands";
    case FLT_ERR_BITS_PER_PIXEL:
      return "unsupported number of bits per pixel";
    // An unlisted code still gives a message, with its number in it.
    default:
      return "failed (result " + std::to_string(result) + ")";
  }
}

}  // namespace

std::string describeInfoFailure(int32_t result) {
  // FLT_ERR_FORMAT has its own wording in each of the three functions, so it must be caught before
  // describeCommon, which would show only its number.
  if (result == FLT_ERR_FORMAT) return "not a PICT file";
  return describeCommon(result);
}

std::string describeLoadFailure(int32_t result, const FileInfo& info) {
  // The depth comes from the earlier fltInfo answer: 2 gives "2-bit pictures are not supported".
  if (result == FLT_ERR_NOT_PICT) {
    return std::to_string(info.bitsPerPixel) + "-bit pictures are not supported";
  }
  if (result == FLT_ERR_FORMAT) return "damaged PICT file (its pixel data cannot be read)";
  return describeCommon(result);
}

std::string describeSaveFailure(int32_t result) {
  if (result == FLT_ERR_FORMAT) {
    return "too large for a PICT file (at most 32767 x 32767 pixels, 8191 wide at 24 bits)";
  }
  return describeCommon(result);
}
