/*
 * Reads a GIF through giflib and serves its first image as rows of palette indices. Opening does
 * all the decoding: the library loads the whole file, the palette and pixels are copied into the
 * source, and the library's handle is closed. Reading a row afterwards is a copy out of memory and
 * no longer touches the stream.
 */
#include "host/pict/gif_codec.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace {

int readFromStream(GifFileType* gif, GifByteType* bytes, int count) {
  // A short count is how the library learns that the stream has ended. UserData is the FILE passed
  // to DGifOpen.
  return int(std::fread(bytes, 1, size_t(count), static_cast<std::FILE*>(gif->UserData)));
}

class GifSource : public RowSource {
 public:
  bool open(std::FILE* file, Rgb background, std::string* error) {
    int status = 0;
    GifFileType* gif = DGifOpen(file, readFromStream, &status);
    if (gif == nullptr) return fail(error, GifErrorString(status));
    const bool read = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (!read) {
      // The reason is fetched before the close, which frees gif and its Error field.
      // GifErrorString gives null for a code it does not know, hence the fallback text.
      const char* reason = GifErrorString(gif->Error);
      DGifCloseFile(gif, &status);
      return fail(error, reason != nullptr ? reason : "no image");
    }
    const SavedImage& frame = gif->SavedImages[0];
    // An image's own colour table takes precedence over the file's shared one.
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
    info_.model = ColorModel::Indexed;
    info_.width = frame.ImageDesc.Width;
    info_.height = frame.ImageDesc.Height;
    const size_t pixels = size_t(info_.width) * size_t(info_.height);
    bool ok = map != nullptr && info_.width > 0 && info_.height > 0 && frame.RasterBits != nullptr;
    if (ok) {
      for (int i = 0; i < map->ColorCount; ++i) {
        info_.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
      }
      GraphicsControlBlock control;
      if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK && control.TransparentColor >= 0 &&
          control.TransparentColor < map->ColorCount) {
        // Transparency is resolved in the palette, not pixel by pixel: with transparent index 5,
        // entry 5 becomes the background colour and each pixel holding 5 shows it.
        info_.palette[size_t(control.TransparentColor)] = background;
        info_.composited = true;
      }
      // The indices must be copied before DGifCloseFile, which frees RasterBits along with the
      // frame and its colour table.
      pixels_.assign(frame.RasterBits, frame.RasterBits + pixels);
      if (frame.ImageDesc.Interlace) deinterlace();
      // Indices beyond the colour table read as its first colour.
      for (uint8_t& index : pixels_) {
        if (index >= info_.palette.size()) index = 0;
      }
    }
    // Reached with or without usable pixels, so the handle is released before either return.
    DGifCloseFile(gif, &status);
    if (!ok) return fail(error, "no colour table or no pixels");
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    // The offset is computed in size_t because a GIF side can reach 65535, and the product of two
    // such numbers overflows int. The caller's row needs room for width bytes, one index each.
    std::memcpy(row, pixels_.data() + size_t(next_) * size_t(info_.width), size_t(info_.width));
    ++next_;
    return true;
  }

 private:
  // Interlaced rows come in four passes: every 8th from 0, every 8th from
  // 4, every 4th from 2, every 2nd from 1.
  void deinterlace() {
    std::vector<uint8_t> ordered(pixels_.size());
    const size_t width = size_t(info_.width);
    size_t source = 0;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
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
