/*
 * Decodes the first frame of a GIF whole while the source is being opened, then hands it out row
 * by row from memory. Opening walks giflib's records up to the first image, copies its colour
 * table and pixel indices into the object and closes the giflib handle, so reading a row touches
 * neither giflib nor the stream. Damage in the frame therefore shows when opening, not halfway
 * through the rows. Opening has to succeed before the picture's details or rows are of use, and
 * the row counter only moves forward, so a second pass needs a new source.
 */
#include "host/codecs/gif_codec.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace {

// A short read comes back as a smaller count, which giflib takes for a read error.
int readFromStream(GifFileType* gif, GifByteType* bytes, int count) {
  return int(std::fread(bytes, 1, size_t(count), static_cast<std::FILE*>(gif->UserData)));
}

// The first frame may hold at most this many pixels (a damaged screen
// descriptor cannot ask for gigabytes).
constexpr int64_t kLargestFrame = int64_t(1) << 28;

class GifSource : public RowSource {
 public:
  bool open(std::FILE* file, Rgb background, std::string* error) {
    int status = 0;
    GifFileType* gif = DGifOpen(file, readFromStream, &status);
    if (gif == nullptr) return fail(error, GifErrorString(status));
    std::string reason;
    const bool read = readFirstFrame(gif, background, &reason);
    // Closed after a failure too; by then the pixels, palette and error text have been copied out
    // of the handle.
    DGifCloseFile(gif, &status);
    return read || fail(error, reason);
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    std::memcpy(row, pixels_.data() + size_t(next_) * size_t(info_.width), size_t(info_.width));
    ++next_;
    return true;
  }

 private:
  // Records up to the first image: a graphic control extension before it
  // may name a transparent colour. Only that frame is read, a row at a
  // time; later frames are not looked at.
  bool readFirstFrame(GifFileType* gif, Rgb background, std::string* reason) {
    // -1 stands for no transparent colour. giflib reports the same value for a control block
    // without one, so the last block before the image decides.
    int transparent = -1;
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif, &record) != GIF_OK) return giflibError(gif, reason);
      if (record == TERMINATE_RECORD_TYPE) {
        *reason = "no image";
        return false;
      }
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* data = nullptr;
        if (DGifGetExtension(gif, &code, &data) != GIF_OK) return giflibError(gif, reason);
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && data != nullptr &&
            DGifExtensionToGCB(data[0], data + 1, &control) == GIF_OK) {
          transparent = control.TransparentColor;
        }
        // The extension's remaining sub-blocks have to be read up to the null that ends them, or
        // the next record would be looked for inside the extension.
        while (data != nullptr) {
          if (DGifGetExtensionNext(gif, &data) != GIF_OK) return giflibError(gif, reason);
        }
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif) != GIF_OK) return giflibError(gif, reason);
      return readFrame(gif, transparent, background, reason);
    }
  }

  bool readFrame(GifFileType* gif, int transparent, Rgb background, std::string* reason) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    info_.model = ColorModel::Indexed;
    info_.width = frame.Width;
    info_.height = frame.Height;
    if (map == nullptr || info_.width <= 0 || info_.height <= 0) {
      *reason = "no colour table or no pixels";
      return false;
    }
    // Multiplied in 64 bits, as 65535 x 65535 overflows an int; 16384 x 16384 is exactly the limit
    // and passes.
    if (int64_t{info_.width} * info_.height > kLargestFrame) {
      *reason = "a frame too large to hold";
      return false;
    }
    for (int i = 0; i < map->ColorCount; ++i) {
      info_.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    // Changing this one palette entry recolours every pixel that uses it and leaves the indices
    // alone; a transparent index outside the table is ignored.
    if (transparent >= 0 && transparent < map->ColorCount) {
      info_.palette[size_t(transparent)] = background;
      info_.composited = true;
    }
    const size_t width = size_t(info_.width);
    pixels_.assign(width * size_t(info_.height), 0);
    for (int y = 0; y < info_.height; ++y) {
      if (DGifGetLine(gif, pixels_.data() + size_t(y) * width, info_.width) != GIF_OK) {
        return giflibError(gif, reason);
      }
    }
    if (frame.Interlace) deinterlace();
    // Indices beyond the colour table read as its first colour.
    for (uint8_t& index : pixels_) {
      if (index >= info_.palette.size()) index = 0;
    }
    return true;
  }

  static bool giflibError(GifFileType* gif, std::string* reason) {
    const char* text = GifErrorString(gif->Error);
    *reason = text != nullptr ? text : "cannot be read";
    return false;
  }

  // Interlaced rows come in four passes: every 8th from 0, every 8th from
  // 4, every 4th from 2, every 2nd from 1.
  void deinterlace() {
    std::vector<uint8_t> ordered(pixels_.size());
    const size_t width = size_t(info_.width);
    size_t source = 0;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      // With 10 rows the stored order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, so stored row 3 lands at
      // row 2.
      for (int y = starts[pass]; y < info_.height; y += steps[pass]) {
        std::memcpy(ordered.data() + size_t(y) * width, pixels_.data() + source * width, width);
        ++source;
      }
    }
    pixels_.swap(ordered);
  }

  static bool fail(std::string* error, const std::string& reason) {
    *error = "damaged GIF file (" + reason + ")";
    return false;
  }

  RasterInfo info_;
  std::vector<uint8_t> pixels_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openGifSource(std::FILE* file, Rgb background, std::string* error) {
  auto source = std::make_unique<GifSource>();
  if (!source->open(file, background, error)) return nullptr;
  return source;
}
