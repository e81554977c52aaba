#include "host/picture/quicktime/quicktime_opcode.h"

#include <algorithm>

#include "base/big_endian.h"
#include "host/picture/quicktime/quicktime_layout.h"

namespace {

// Reads inside the opcode's data only.
class Reader {
 public:
  Reader(std::FILE* file, int64_t at, int64_t end) : file_(file), at_(at), end_(end) {}
  int64_t at() const { return at_; }
  int64_t left() const { return end_ - at_; }
  bool read(uint8_t* bytes, int64_t count) {
    if (count > left() || fseeko(file_, off_t(at_), SEEK_SET) != 0 ||
        std::fread(bytes, 1, size_t(count), file_) != size_t(count)) {
      return false;
    }
    at_ += count;
    return true;
  }
  bool skip(int64_t count) {
    if (count < 0 || count > left()) return false;
    at_ += count;
    return true;
  }

 private:
  std::FILE* file_;
  int64_t at_;
  int64_t end_;
};

// Opcodes that follow a QuickTime opcode in the pictures met: another
// image, a comment, the end of the picture.
bool followsAnImage(std::FILE* file, int64_t at, int64_t fileSize) {
  uint8_t word[2];
  if (at + 2 > fileSize || fseeko(file, off_t(at), SEEK_SET) != 0 ||
      std::fread(word, 1, 2, file) != 2) {
    return false;
  }
  const int opcode = word[0] << 8 | word[1];
  return opcode == 0x8200 || opcode == 0x8201 || opcode == 0x00A0 || opcode == 0x00A1 ||
         opcode == 0x00FF;
}

// Where the opcode after data ending at `end` starts: QuickDraw pads odd
// data to a word, but some writers of banded pictures did not, and put the
// next opcode right after the data. The pad byte is taken unless no opcode
// that can follow lies after it and one lies at the data's end.
int64_t nextOpcodeAt(std::FILE* file, int64_t end, int64_t fileSize) {
  if ((end & 1) == 0) return end;
  if (!followsAnImage(file, end + 1, fileSize) && followsAnImage(file, end, fileSize)) return end;
  return end + 1;
}

bool damaged(std::string* error, const std::string& what) {
  *error = "damaged QuickTime picture (" + what + ")";
  return false;
}

// The colour table QuickDraw stores after an image description whose clutID
// is 0: seed, flags, the count less one, then value and 16-bit red, green and
// blue for each entry.
std::vector<Rgb> readColorTable(Reader& reader, int64_t size) {
  std::vector<Rgb> colors;
  uint8_t head[8];
  if (size < 8 || !reader.read(head, 8)) return colors;
  const int64_t count = int64_t(uint16_t(readS16(head + 6))) + 1;
  if (count > 256 || 8 + count * 8 > size) return colors;
  for (int64_t i = 0; i < count; ++i) {
    uint8_t entry[8];
    if (!reader.read(entry, 8)) return {};
    colors.push_back({entry[2], entry[4], entry[6]});
  }
  return colors;
}

// The image description at the reader's place, inside `container`: its
// fixed fields and, for an indexed depth with clutID 0, its colour table.
// `*dataSize` is its data size field (0 when the writer left it out).
bool readDescription(Reader& reader, const char* container, QuickTimeImage* image,
                     int64_t* descriptionSize, uint32_t* dataSize, std::string* reason) {
  uint8_t description[kImageDescriptionBytes];
  if (!reader.read(description, kImageDescriptionBytes)) {
    *reason = "its image description is cut short";
    return false;
  }
  *descriptionSize = readU32(description);
  if (*descriptionSize < kImageDescriptionBytes ||
      *descriptionSize - kImageDescriptionBytes > reader.left()) {
    *reason = std::string("its image description's size does not fit ") + container;
    return false;
  }
  readImageDescriptionFields(description, image);
  *dataSize = readU32(description + 44);
  const int16_t clutId = readS16(description + 84);
  if (image->width <= 0 || image->height <= 0) {
    *reason = "its image description gives no size";
    return false;
  }
  image->colors.clear();
  const int64_t rest = *descriptionSize - kImageDescriptionBytes;
  if (clutId == 0 && image->depth <= 8 && rest > 0) image->colors = readColorTable(reader, rest);
  return true;
}

}  // namespace

std::string codecText(uint32_t codec) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((codec >> shift) & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

bool readQuickTimeOpcode(std::FILE* file, int64_t offset, int64_t fileSize, QuickTimeImage* image,
                         int64_t* next, std::string* error) {
  uint8_t word[4];
  Reader whole(file, offset, fileSize);
  if (!whole.read(word, 4)) return damaged(error, "the file ends in its opcode's length");
  const int64_t length = readU32(word);
  const int64_t end = offset + 4 + length;
  if (end > fileSize) return damaged(error, "its opcode's data runs past the end of the file");
  Reader reader(file, offset + 4, end);

  uint8_t fixed[kQuickTimeFixedBytes];
  if (!reader.read(fixed, kQuickTimeFixedBytes))
    return damaged(error, "its opcode's data is too short");
  readQuickTimeMatrix(fixed, image);
  const uint32_t matteSize = readU32(fixed + 38);
  const uint32_t maskSize = readU32(fixed + 64);

  if (matteSize > 0) {
    // The matte's own image description, then its data: passed over.
    uint8_t size[4];
    if (!reader.read(size, 4)) return damaged(error, "its matte description is cut short");
    const int64_t descriptionSize = readU32(size);
    if (descriptionSize < 4 || !reader.skip(descriptionSize - 4) || !reader.skip(matteSize)) {
      return damaged(error, "its matte runs past the opcode's data");
    }
  }
  if (!reader.skip(maskSize)) return damaged(error, "its mask region runs past the opcode's data");

  const int64_t descriptionAt = reader.at();
  int64_t descriptionSize = 0;
  uint32_t dataSize = 0;
  std::string reason;
  if (!readDescription(reader, "the opcode's data", image, &descriptionSize, &dataSize, &reason)) {
    return damaged(error, reason);
  }

  image->dataOffset = descriptionAt + descriptionSize;
  const int64_t available = end - image->dataOffset;
  // Some writers leave the data size zero: the data is then the rest of the
  // opcode's.
  const int64_t size = dataSize == 0 ? available : int64_t(dataSize);
  if (size > available) return damaged(error, "its image data runs past the opcode's data");
  if (size <= 0) return damaged(error, "it holds no image data");
  image->dataSize = uint32_t(size);
  *next = nextOpcodeAt(file, end, fileSize);
  return true;
}

bool readImageDescription(std::FILE* file, int64_t at, int64_t end, QuickTimeImage* image,
                          uint32_t* dataSize, std::string* reason) {
  Reader reader(file, at, end);
  int64_t descriptionSize = 0;
  return readDescription(reader, "its atom", image, &descriptionSize, dataSize, reason);
}
