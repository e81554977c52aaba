// The gdk-pixbuf loader for PICT pictures (libpixbufloader-pict.so).
//
// Loading is incremental in gdk-pixbuf's sense: begin_load, load_increment
// and stop_load. The increments are kept in memory as they come, since the
// module reads a picture from a file it can seek in; stop_load reads the
// picture through the picture library and hands the pixbuf over row band by
// row band (size, prepared, updated). A drawing is painted at the size the
// caller asks for (a thumbnail's) when that is smaller than its own; no
// picture of more pixels than the loader's limit is read. Saving writes 8
// bits with a palette when the pixbuf has 256 colours or fewer, 24 bits
// otherwise.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/picture/memory_file.h"
#include "host/picture/messages.h"
#include "host/toolkit/plugin_module.h"
#include "host/toolkit/toolkit_picture.h"

namespace {

constexpr int kRowsPerUpdate = 64;

// The loader's own limit on a picture's pixels, as other loaders have one:
// a file manager runs loaders on every file it shows, downloaded ones
// included. PICT_PIXBUF_MAX_PIXELS sets another (0: none).
constexpr int64_t kDefaultPixelLimit = int64_t(64) << 20;

int64_t pixelLimit() {
  const char* setting = std::getenv("PICT_PIXBUF_MAX_PIXELS");
  if (setting == nullptr || *setting == '\0') return kDefaultPixelLimit;
  char* end = nullptr;
  const long long value = std::strtoll(setting, &end, 10);
  return *end == '\0' && value >= 0 ? int64_t(value) : kDefaultPixelLimit;
}

void setError(GError** error, GdkPixbufError code, const std::string& message) {
  g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message.c_str());
}

// gdk-pixbuf is C: memory running out is a failure of the call that ran
// out, and no exception leaves the loader.
template <typename Result, typename Body>
Result guarded(GError** error, Result failure, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    if (error != nullptr && *error != nullptr) g_clear_error(error);
    setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, kOutOfMemory);
    return failure;
  }
}

bool loadModule(GError** error) {
  std::string message;
  if (loadModuleForPlugin({reinterpret_cast<const void*>(&loadModule),
                           {PICT_PLUGIN_TO_LIBDIR, PICT_PLUGIN_TO_BUILD_LIBDIR}},
                          &message)) {
    return true;
  }
  g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, message.c_str());
  return false;
}

struct LoadContext {
  GdkPixbufModuleSizeFunc size;
  GdkPixbufModulePreparedFunc prepared;
  GdkPixbufModuleUpdatedFunc updated;
  gpointer userData;
  MemoryFile data;
};

// Rows from the picture library into the pixbuf, told to the loader a
// band at a time.
class PixbufSink : public RowSink {
 public:
  PixbufSink(LoadContext& context, const PictureResolution& resolution)
      : context_(context), resolution_(resolution) {}
  ~PixbufSink() override {
    if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
  }

  bool begin(const RasterInfo& info, std::string* error) override {
    info_ = info;
    pixbuf_ = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, info.width, info.height);
    if (pixbuf_ == nullptr) {
      *error = "not enough memory for a " + std::to_string(info.width) + " x " +
               std::to_string(info.height) + " picture";
      outOfMemory = true;
      return false;
    }
    const std::string x = std::to_string(resolution_.horizontal);
    const std::string y = std::to_string(resolution_.vertical);
    gdk_pixbuf_set_option(pixbuf_, "x-dpi", x.c_str());
    gdk_pixbuf_set_option(pixbuf_, "y-dpi", y.c_str());
    if (context_.prepared != nullptr) context_.prepared(pixbuf_, nullptr, context_.userData);
    return true;
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "more rows than the picture is high";
      return false;
    }
    guchar* out =
        gdk_pixbuf_get_pixels(pixbuf_) + size_t(next_) * size_t(gdk_pixbuf_get_rowstride(pixbuf_));
    expandToRgb(info_, row, out);
    ++next_;
    if (next_ - told_ >= kRowsPerUpdate) tell();
    return true;
  }

  bool finish(std::string*) override {
    tell();
    return true;
  }

  bool outOfMemory = false;

 private:
  void tell() {
    if (next_ > told_ && context_.updated != nullptr) {
      context_.updated(pixbuf_, 0, told_, info_.width, next_ - told_, context_.userData);
    }
    told_ = next_;
  }

  LoadContext& context_;
  PictureResolution resolution_;
  RasterInfo info_;
  GdkPixbuf* pixbuf_ = nullptr;
  int next_ = 0;
  int told_ = 0;
};

gpointer beginLoading(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                      GdkPixbufModuleUpdatedFunc updated, gpointer userData, GError** error) {
  if (!loadModule(error)) return nullptr;
  auto context = std::make_unique<LoadContext>();
  context->size = size;
  context->prepared = prepared;
  context->updated = updated;
  context->userData = userData;
  std::string message;
  if (!context->data.create(&message)) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, message.c_str());
    return nullptr;
  }
  return context.release();
}

gpointer beginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer userData, GError** error) {
  return guarded(error, gpointer(nullptr),
                 [&] { return beginLoading(size, prepared, updated, userData, error); });
}

gboolean loadIncrement(gpointer data, const guchar* buffer, guint size, GError** error) {
  auto* context = static_cast<LoadContext*>(data);
  std::string message;
  if (context->data.append(buffer, size, &message)) return TRUE;
  g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                      message.c_str());
  return FALSE;
}

// A drawing asked for smaller than its own canvas is painted at the size
// asked for: at one pixel a unit of its space and reduced by area (so its
// frames and fills are as at its own size), in bands, so that a thumbnail
// of a huge drawing costs a bounded painting and the thumbnail's pixels.
// The limits of a canvas hold for the one painted, not for the drawing's
// own size.
bool paintsAtAskedSize(const PictureDescription& description, int width, int height) {
  return description.kind == PictureKind::Drawing && width > 0 && height > 0 &&
         int64_t{width} * height < int64_t{description.width} * description.height;
}

// The picture read at the size the caller asks for: a drawing is painted at
// that size, any other picture read at its own and scaled by gdk-pixbuf.
// The loader's pixel limit holds for what is read.
gboolean finishLoading(std::unique_ptr<LoadContext> context, GError** error) {
  ToolkitPicture picture;
  std::string message;
  if (!picture.open(context->data.path(), &message)) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, message.c_str());
    return FALSE;
  }
  const PictureDescription& description = picture.description();
  int width = description.width;
  int height = description.height;
  if (context->size != nullptr) {
    context->size(&width, &height, context->userData);
    // Asked for the size only (gdk_pixbuf_get_file_info).
    if (width == 0 || height == 0) return TRUE;
  }
  if (paintsAtAskedSize(description, width, height)) {
    picture.drawAt(width, height);
  } else {
    width = description.width;
    height = description.height;
  }
  const int64_t limit = pixelLimit();
  if (limit > 0 && int64_t{width} * height > limit) {
    setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
             "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is larger than the PICT loader's limit of " + std::to_string(limit) +
                 " pixels");
    return FALSE;
  }
  picture.limitImagePixels(limit);
  PixbufSink sink(*context, description.resolution);
  if (picture.read(sink, &message)) return TRUE;
  g_set_error_literal(
      error, GDK_PIXBUF_ERROR,
      sink.outOfMemory ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY : GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
      message.c_str());
  return FALSE;
}

gboolean stopLoad(gpointer data, GError** error) {
  std::unique_ptr<LoadContext> context(static_cast<LoadContext*>(data));
  return guarded(error, gboolean(FALSE), [&] { return finishLoading(std::move(context), error); });
}

// The pixbuf's pixels in colour, alpha composited over white.
ImageBuffer pixbufImage(GdkPixbuf* pixbuf) {
  ImageBuffer image;
  image.info.width = gdk_pixbuf_get_width(pixbuf);
  image.info.height = gdk_pixbuf_get_height(pixbuf);
  image.info.model = ColorModel::Rgb;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.pixels.resize(rowSize(image.info) * size_t(image.info.height));
  for (int y = 0; y < image.info.height; ++y) {
    const guchar* in = pixels + size_t(y) * size_t(stride);
    uint8_t* out = image.row(y);
    for (int x = 0; x < image.info.width; ++x, in += channels, out += 3) {
      for (int c = 0; c < 3; ++c) {
        out[c] = alpha ? blendOver(in[c], kToolkitBackground[size_t(c)], in[3]) : in[c];
      }
    }
  }
  return image;
}

// The resolution a save is given: the options "x-dpi" and "y-dpi" (as the
// PNG saver takes them), else the pixbuf's own (as a loader set them).
// False, with `error` set, for a value that is no whole number from 1 to
// 32767 (what a PICT header holds).
bool saveResolution(GdkPixbuf* pixbuf, gchar** keys, gchar** values, Resolution* resolution,
                    GError** error) {
  const char* given[2] = {gdk_pixbuf_get_option(pixbuf, "x-dpi"),
                          gdk_pixbuf_get_option(pixbuf, "y-dpi")};
  for (int i = 0; keys != nullptr && keys[i] != nullptr; ++i) {
    if (std::strcmp(keys[i], "x-dpi") == 0) given[0] = values[i];
    if (std::strcmp(keys[i], "y-dpi") == 0) given[1] = values[i];
  }
  int dpi[2] = {0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    if (given[axis] == nullptr) continue;
    char* end = nullptr;
    const long value = std::strtol(given[axis], &end, 10);
    if (end == given[axis] || *end != '\0' || value < 1 || value > 32767) {
      g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
                  "%s must be a whole number of dots per inch from 1 to 32767, not '%s'",
                  axis == 0 ? "x-dpi" : "y-dpi", given[axis]);
      return false;
    }
    dpi[axis] = int(value);
  }
  // One axis given stands for both, as a square pixel's.
  *resolution = {dpi[0] != 0 ? dpi[0] : dpi[1], dpi[1] != 0 ? dpi[1] : dpi[0]};
  return true;
}

// The pixbuf as PICT file bytes.
bool encodePixbuf(GdkPixbuf* pixbuf, gchar** keys, gchar** values, std::vector<uint8_t>* bytes,
                  GError** error) {
  if (!loadModule(error)) return false;
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
                        "only 8-bit RGB pixbufs can be saved as PICT");
    return false;
  }
  Resolution resolution;
  if (!saveResolution(pixbuf, keys, values, &resolution, error)) return false;
  ImageBuffer image = pixbufImage(pixbuf);
  image.info.resolution = resolution;
  ImageBuffer indexed;
  if (indexColors(image, &indexed)) image = std::move(indexed);
  MemoryFile file;
  std::string message;
  if (!file.create(&message) || !saveToolkitImage(image, file.path(), &message) ||
      !file.contents(bytes, &message)) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, message.c_str());
    return false;
  }
  return true;
}

gboolean saveToFile(FILE* file, GdkPixbuf* pixbuf, gchar** keys, gchar** values, GError** error) {
  std::vector<uint8_t> bytes;
  if (!guarded(error, false, [&] { return encodePixbuf(pixbuf, keys, values, &bytes, error); })) {
    return FALSE;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return TRUE;
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, "cannot write the PICT file");
  return FALSE;
}

gboolean saveToCallback(GdkPixbufSaveFunc save, gpointer userData, GdkPixbuf* pixbuf, gchar** keys,
                        gchar** values, GError** error) {
  std::vector<uint8_t> bytes;
  if (!guarded(error, false, [&] { return encodePixbuf(pixbuf, keys, values, &bytes, error); })) {
    return FALSE;
  }
  return save(reinterpret_cast<const gchar*>(bytes.data()), bytes.size(), error, userData);
}

// Signatures: the version opcode and version number at 10 (no preamble) or
// 522 (after the 512-byte preamble); MacBinary of a PICT or MacPaint file
// (its file type at 65), AppleSingle and AppleDouble (their magic numbers),
// and the version of a painting's header, which says little. A mask of 'x'
// takes any byte, 'z' a zero byte, ' ' the byte in the prefix.
std::string anyBytes(int count) {
  return std::string(size_t(count), 'x');
}

GdkPixbufModulePattern* signatures() {
  static const std::string v2Bare = anyBytes(10) + std::string("z\x11\x02\xff", 4);
  static const std::string v2BareMask = anyBytes(10) + "z   ";
  static const std::string v2 = anyBytes(522) + std::string("z\x11\x02\xff", 4);
  static const std::string v2Mask = anyBytes(522) + "z   ";
  static const std::string v1Bare = anyBytes(10) + "\x11\x01";
  static const std::string v1BareMask = anyBytes(10) + "  ";
  static const std::string v1 = anyBytes(522) + "\x11\x01";
  static const std::string v1Mask = anyBytes(522) + "  ";
  static const std::string macBinaryPict = "z" + anyBytes(64) + "PICT";
  static const std::string macBinaryPaint = "z" + anyBytes(64) + "PNTG";
  static const std::string macBinaryMask = "z" + anyBytes(64) + "    ";
  // Prefixes are C strings: a zero byte is a 'z' in the mask.
  static const std::string appleSingle = "z\x05\x16z";
  static const std::string appleDouble = "z\x05\x16\x07";
  // QuickTime image files: an atom's size, then 'idsc' or 'idat'.
  static const std::string descriptionFirst = anyBytes(4) + "idsc";
  static const std::string dataFirst = anyBytes(4) + "idat";
  static const std::string atomMask = anyBytes(4) + "    ";
  static GdkPixbufModulePattern patterns[] = {
      {const_cast<gchar*>(v2.c_str()), const_cast<gchar*>(v2Mask.c_str()), 100},
      {const_cast<gchar*>(macBinaryPict.c_str()), const_cast<gchar*>(macBinaryMask.c_str()), 90},
      {const_cast<gchar*>(macBinaryPaint.c_str()), const_cast<gchar*>(macBinaryMask.c_str()), 90},
      {const_cast<gchar*>(appleSingle.c_str()), const_cast<gchar*>("z  z"), 50},
      {const_cast<gchar*>(appleDouble.c_str()), const_cast<gchar*>("z   "), 50},
      {const_cast<gchar*>("zzz\x02"), const_cast<gchar*>("zzz "), 20},
      {const_cast<gchar*>("zzz\x03"), const_cast<gchar*>("zzz "), 20},
      {const_cast<gchar*>(v2Bare.c_str()), const_cast<gchar*>(v2BareMask.c_str()), 80},
      {const_cast<gchar*>(v1.c_str()), const_cast<gchar*>(v1Mask.c_str()), 60},
      {const_cast<gchar*>(v1Bare.c_str()), const_cast<gchar*>(v1BareMask.c_str()), 40},
      {const_cast<gchar*>(descriptionFirst.c_str()), const_cast<gchar*>(atomMask.c_str()), 60},
      {const_cast<gchar*>(dataFirst.c_str()), const_cast<gchar*>(atomMask.c_str()), 40},
      {nullptr, nullptr, 0}};
  return patterns;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = beginLoad;
  module->stop_load = stopLoad;
  module->load_increment = loadIncrement;
  module->save = saveToFile;
  module->save_to_callback = saveToCallback;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  static const gchar* mimeTypes[] = {"image/x-pict", "image/pict", "image/x-quicktime",
                                     "image/x-macpaint", nullptr};
  static const gchar* extensions[] = {"pict", "pct", "pic", "qtif", "qif", "pntg", nullptr};
  info->name = const_cast<gchar*>("pict");
  info->signature = signatures();
  info->description = const_cast<gchar*>("PICT (QuickDraw picture) and MacPaint");
  info->mime_types = const_cast<gchar**>(mimeTypes);
  info->extensions = const_cast<gchar**>(extensions);
  info->flags = GDK_PIXBUF_FORMAT_WRITABLE | GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar*>("other");
}
}
