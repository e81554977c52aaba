// The gdk-pixbuf loader's incremental path, as a file manager drives it: a
// picture (preamble and all) handed to begin_load, load_increment in pieces
// and stop_load. The first byte chooses the pieces' size (1 to 256 bytes)
// and whether a size is asked for in the size callback. Whatever the bytes,
// the loader answers with a pixbuf or a GError with a message, and never
// crashes. The loader is the built plugin, loaded as gdk-pixbuf loads it.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <algorithm>
#include <cstdint>

#include "fuzz/fuzz_invariant.h"

namespace {

using FillVtable = void (*)(GdkPixbufModule*);

const GdkPixbufModule& loader() {
  static GdkPixbufModule module = [] {
    GdkPixbufModule filled{};
    void* handle = dlopen(PICT_PIXBUF_LOADER, RTLD_NOW | RTLD_LOCAL);
    require(handle != nullptr, "the loader can be loaded");
    auto fill = reinterpret_cast<FillVtable>(dlsym(handle, "fill_vtable"));
    require(fill != nullptr, "the loader has fill_vtable");
    fill(&filled);
    return filled;
  }();
  return module;
}

struct Seen {
  bool askForThumbnail = false;
  int prepared = 0;
};

void onSize(gint* width, gint* height, gpointer data) {
  if (!static_cast<Seen*>(data)->askForThumbnail) return;
  // A thumbnailer's request: at most 128 pixels a side.
  const int longest = std::max(*width, *height);
  if (longest > 128) {
    *width = std::max(1, *width * 128 / longest);
    *height = std::max(1, *height * 128 / longest);
  }
}

void onPrepared(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer data) {
  require(pixbuf != nullptr && gdk_pixbuf_get_width(pixbuf) > 0, "a prepared pixbuf has a size");
  ++static_cast<Seen*>(data)->prepared;
}

void onUpdated(GdkPixbuf* pixbuf, int x, int y, int width, int height, gpointer) {
  require(x >= 0 && y >= 0 && x + width <= gdk_pixbuf_get_width(pixbuf) &&
              y + height <= gdk_pixbuf_get_height(pixbuf),
          "an update lies inside the pixbuf");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const GdkPixbufModule& module = loader();
  Seen seen;
  seen.askForThumbnail = (data[0] & 0x80) != 0;
  const size_t piece = size_t(data[0] & 0x7F) * 2 + 1;
  GError* error = nullptr;
  gpointer context = module.begin_load(onSize, onPrepared, onUpdated, &seen, &error);
  require(context != nullptr, "the loader begins");
  bool fed = true;
  for (size_t at = 1; at < size && fed; at += piece) {
    fed = module.load_increment(context, data + at, guint(std::min(piece, size - at)), &error);
  }
  if (!fed) {
    require(error != nullptr && error->message[0] != '\0', "a failed increment says why");
    g_clear_error(&error);
    module.stop_load(context, &error);
    g_clear_error(&error);
    return 0;
  }
  if (!module.stop_load(context, &error)) {
    require(error != nullptr && error->message[0] != '\0', "a refusal has a message");
    g_clear_error(&error);
  }
  return 0;
}
