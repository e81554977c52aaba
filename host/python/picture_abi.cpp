/*
 * Offers pictures to Python as plain C functions. pictfilter_open gives a handle and describes the
 * layout its pixels will have; pictfilter_read or pictfilter_read_bands then sends the rows
 * through a sink that converts them to that layout, and pictfilter_close frees the handle.
 * pictfilter_save goes the other way and needs no handle. Failures come back as 0 or null, with a
 * message in the caller's buffer.
 */
#include "host/python/picture_abi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "host/picture/messages.h"
#include "host/picture/picture_signature.h"
#include "host/toolkit/plugin_module.h"
#include "host/toolkit/toolkit_picture.h"

// What a handle points to. `layout` is what the caller was told on opening, and the sinks hold
// every later read to it.
struct PictfilterPicture {
  ToolkitPicture picture;
  RasterInfo layout;
};

namespace {

bool loadModule(std::string* error) {
  return loadModuleForPlugin({reinterpret_cast<const void*>(&loadModule),
                              {PICT_PLUGIN_TO_LIBDIR, PICT_PLUGIN_TO_BUILD_LIBDIR}},
                             error);
}

// Returns 0 so that a caller can report and leave in one statement. A long message is cut to fit:
// with a buffer of 16 bytes, 15 are copied and the last is the closing null. A null or empty
// buffer is left alone.
int failWith(const std::string& message, char* error, size_t errorSize) {
  if (error != nullptr && errorSize > 0) {
    const size_t n = std::min(message.size(), errorSize - 1);
    std::memcpy(error, message.data(), n);
    error[n] = '\0';
  }
  return 0;
}

// Rows straight into the caller's buffer.
class BufferSink : public RowSink {
 public:
  // Borrows the caller's buffer, which must outlive the sink.
  BufferSink(const RasterInfo& layout, uint8_t* pixels, size_t size)
      : layout_(layout), pixels_(pixels), size_(size) {}
  bool begin(const RasterInfo& info, std::string* error) override {
    // `rows_` describes the rows as they arrive, `layout_` as they are to be stored; writeRow
    // needs both to convert.
    rows_ = info;
    // The whole picture must fit before its first row is accepted, so a buffer that is too small
    // is refused with nothing written.
    if (info.height != layout_.height || rowSize(layout_) * size_t(info.height) > size_) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    return true;
  }
  bool writeRow(const uint8_t* row, std::string* error) override {
    const size_t bytes = rowSize(layout_);
    if (next_ + bytes > size_) {
      *error = "more rows than the picture is high";
      return false;
    }
    if (!rowInLayout(rows_, layout_, row, pixels_ + next_)) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    next_ += bytes;
    return true;
  }
  // Each row is already in its final place, so nothing is left to do.
  bool finish(std::string*) override { return true; }

 private:
  RasterInfo layout_;
  RasterInfo rows_;
  uint8_t* pixels_;
  size_t size_;
  size_t next_ = 0;
};

// Rows gathered into bands handed to the caller's function, so that the
// caller keeps the picture once (in its own image), never a second copy.
class BandSink : public RowSink {
 public:
  // A band height of 0 or less counts as 1, as hand() would otherwise never be reached from
  // writeRow.
  BandSink(const RasterInfo& layout, int32_t bandRows, PictfilterBand band, void* context)
      : layout_(layout), bandRows_(std::max(bandRows, 1)), band_(band), context_(context) {}
  bool begin(const RasterInfo& info, std::string* error) override {
    rows_ = info;
    if (info.height != layout_.height || info.width != layout_.width) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    // The buffer is no higher than the picture: bands of 64 rows for a picture of 10 rows take
    // room for 10. The inner maximum keeps it at one row or more.
    pixels_.resize(rowSize(layout_) * size_t(std::min(bandRows_, std::max(info.height, 1))));
    return true;
  }
  bool writeRow(const uint8_t* row, std::string* error) override {
    // Rows handed over and rows waiting together are the rows received so far. This also keeps
    // inBand_ inside the buffer when the picture is lower than a band.
    if (next_ + inBand_ >= layout_.height) {
      *error = "more rows than the picture is high";
      return false;
    }
    if (!rowInLayout(rows_, layout_, row, pixels_.data() + rowSize(layout_) * size_t(inBand_))) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    if (++inBand_ == bandRows_) return hand(error);
    return true;
  }
  // Hands over the last, partly filled band. With 100 rows and bands of 64 the caller gets 64 rows
  // from row 0, then 36 from row 64. No call is made when nothing is waiting.
  bool finish(std::string* error) override { return inBand_ == 0 || hand(error); }

 private:
  // Passes the waiting rows on and starts a new band. The same buffer is filled again afterwards,
  // so the caller's function must use or copy the rows before it returns.
  bool hand(std::string* error) {
    const int first = next_;
    const int count = inBand_;
    next_ += inBand_;
    inBand_ = 0;
    // A result of 0 from the caller's function stops the read, which then fails with this message.
    if (band_(context_, first, count, pixels_.data()) == 0) {
      *error = "the read was stopped";
      return false;
    }
    return true;
  }

  RasterInfo layout_;
  RasterInfo rows_;
  int32_t bandRows_;
  PictfilterBand band_;
  void* context_;
  std::vector<uint8_t> pixels_;
  int next_ = 0;    // rows handed over
  int inBand_ = 0;  // rows gathered since
};

// Memory running out is a failure like any other: no exception reaches
// Python.
template <typename Body>
std::invoke_result_t<Body> guarded(char* error, size_t errorSize,
                                   std::invoke_result_t<Body> failure, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // The body's own objects are already destroyed here, so a picture that was only half opened
    // has been freed before the message is written.
    failWith(kOutOfMemory, error, errorSize);
    return failure;
  }
}

int32_t modelCode(ColorModel model) {
  // There is no default case, so a compiler can warn when a new model is added; Rgb leaves the
  // switch for the return at the end.
  switch (model) {
    case ColorModel::Indexed:
      return PICTFILTER_INDEXED;
    case ColorModel::Gray:
      return PICTFILTER_GRAY;
    case ColorModel::Rgb:
      break;
  }
  return PICTFILTER_RGB;
}

}  // namespace

// The count is stated both in the C interface and in the library; the build stops if the two
// differ.
static_assert(PICTFILTER_SIGNATURE_BYTES == kPictureSignatureBytes);

extern "C" {

// Needs neither a handle nor the module to be loaded, so it can be called before anything else.
__attribute__((visibility("default"))) int pictfilter_has_signature(const uint8_t* bytes,
                                                                    size_t size) {
  return hasPictureSignature(bytes, size) ? 1 : 0;
}

__attribute__((visibility("default"))) PictfilterPicture* pictfilter_open(const char* path,
                                                                          PictfilterLayout* layout,
                                                                          char* error,
                                                                          size_t errorSize) {
  return guarded(
      error, errorSize, static_cast<PictfilterPicture*>(nullptr), [&]() -> PictfilterPicture* {
        std::string message;
        // The comma expression writes the message and then makes null the result, as failWith
        // itself returns an int.
        if (!loadModule(&message)) return failWith(message, error, errorSize), nullptr;
        // Owned by the unique_ptr until release() below, so each early return frees it.
        auto opened = std::make_unique<PictfilterPicture>();
        // The layout is asked for only once the picture is open. `*layout` is filled after both
        // have succeeded, so a failed open leaves it as it was.
        if (!opened->picture.open(path, &message) ||
            !opened->picture.layout(&opened->layout, &message)) {
          return failWith(message, error, errorSize), nullptr;
        }
        const PictureDescription& description = opened->picture.description();
        *layout = PictfilterLayout{};
        layout->width = opened->layout.width;
        layout->height = opened->layout.height;
        layout->model = modelCode(opened->layout.model);
        // Capped at 256 entries, three bytes each; the loop below copies just that many.
        layout->paletteSize = int32_t(std::min<size_t>(opened->layout.palette.size(), 256));
        for (int32_t i = 0; i < layout->paletteSize; ++i) {
          std::memcpy(layout->palette + 3 * i, opened->layout.palette[size_t(i)].data(), 3);
        }
        layout->dpiX = description.resolution.horizontal;
        layout->dpiY = description.resolution.vertical;
        layout->bitsPerPixel = description.bitsPerPixel;
        layout->quickTime = description.kind == PictureKind::QuickTime ? 1 : 0;
        // Copies at most one byte less than the field holds; as the structure was zeroed above,
        // the last byte stays null and a long name is cut but still ends properly.
        std::strncpy(layout->compression, description.compression.c_str(),
                     sizeof layout->compression - 1);
        // From here the caller owns the handle and must give it to pictfilter_close.
        return opened.release();
      });
}

// Fills `pixels` from the top row down without gaps, in the layout given on opening; `size` must
// be at least the row size times the height. After a failure part of the buffer may already be
// written.
__attribute__((visibility("default"))) int pictfilter_read(PictfilterPicture* picture,
                                                           uint8_t* pixels, size_t size,
                                                           char* error, size_t errorSize) {
  return guarded(error, errorSize, 0, [&] {
    BufferSink sink(picture->layout, pixels, size);
    std::string message;
    if (!picture->picture.read(sink, &message)) return failWith(message, error, errorSize);
    return 1;
  });
}

__attribute__((visibility("default"))) void pictfilter_limit_pixels(PictfilterPicture* picture,
                                                                    int64_t pixels) {
  picture->picture.limitImagePixels(pixels);
}

// Calls `band` while the read is running and returns after the last band or the first failure.
// `context` is passed through to it unchanged, and bands delivered before a failure are not taken
// back.
__attribute__((visibility("default"))) int pictfilter_read_bands(PictfilterPicture* picture,
                                                                 int32_t bandRows,
                                                                 PictfilterBand band, void* context,
                                                                 char* error, size_t errorSize) {
  return guarded(error, errorSize, 0, [&] {
    BandSink sink(picture->layout, bandRows, band, context);
    std::string message;
    if (!picture->picture.read(sink, &message)) return failWith(message, error, errorSize);
    return 1;
  });
}

// A null handle is allowed, as deleting null does nothing.
__attribute__((visibility("default"))) void pictfilter_close(PictfilterPicture* picture) {
  delete picture;
}

// Copies the caller's pixels into an image of its own and saves that, so the caller's buffer is
// only read. `size` must match the layout exactly, not just be large enough.
__attribute__((visibility("default"))) int pictfilter_save(const char* path,
                                                           const PictfilterLayout* layout,
                                                           const uint8_t* pixels, size_t size,
                                                           char* error, size_t errorSize) {
  return guarded(error, errorSize, 0, [&] {
    std::string message;
    if (!loadModule(&message)) return failWith(message, error, errorSize);
    ImageBuffer image;
    image.info.width = layout->width;
    image.info.height = layout->height;
    // A model code that is neither indexed nor grey is taken as RGB.
    image.info.model = layout->model == PICTFILTER_INDEXED ? ColorModel::Indexed
                       : layout->model == PICTFILTER_GRAY  ? ColorModel::Gray
                                                           : ColorModel::Rgb;
    if (image.info.model == ColorModel::Indexed) {
      // Clamped so that a count out of range cannot lead the loop outside the palette's 256
      // entries.
      const int32_t colors = std::clamp(layout->paletteSize, 0, 256);
      for (int32_t i = 0; i < colors; ++i) {
        const uint8_t* c = layout->palette + 3 * i;
        image.info.palette.push_back({c[0], c[1], c[2]});
      }
    }
    // The signs are tested first, so a negative height is never turned into a huge size_t in the
    // product.
    if (layout->width <= 0 || layout->height <= 0 ||
        rowSize(image.info) * size_t(layout->height) != size) {
      return failWith("the pixels do not fill the image", error, errorSize);
    }
    image.pixels.assign(pixels, pixels + size);
    if (image.info.model == ColorModel::Indexed) {
      // The size check above leaves at least one pixel here, so there is a highest index to find.
      const uint8_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
      // Every index used must have a palette entry: with 4 colours and a highest index of 9 the
      // palette grows to 10, the added entries having the default value.
      if (image.info.palette.size() <= highest) image.info.palette.resize(size_t(highest) + 1);
    }
    // Set only when both directions are given; otherwise the image keeps its default resolution.
    if (layout->dpiX > 0 && layout->dpiY > 0) image.info.resolution = {layout->dpiX, layout->dpiY};
    if (!saveToolkitImage(image, path, &message, layout->bitsPerPixel)) {
      return failWith(message, error, errorSize);
    }
    return 1;
  });
}
}
