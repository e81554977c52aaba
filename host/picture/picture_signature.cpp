/*
 * Accepts the bytes as soon as one of three format tests does, PICT first.
 */
#include "host/picture/picture_signature.h"

#include "host/containers/pict_signature.h"
#include "host/picture/quicktime/quicktime_image_file.h"

bool hasPictureSignature(const uint8_t* bytes, size_t size) {
  return hasPictSignature(bytes, size) || hasQuickTimeImageFileSignature(bytes, size) ||
         hasMacFileSignature(bytes, size);
}
