// Two of the plugins in one process, each opened with local binding as its
// toolkit opens it, neither defining the kernel services for the module.
// The first loads the module; the second reads a picture without its
// preamble, which it shows the module as a view registered in the kernel:
// the view is found only if both plugins share the kernel the module was
// bound to. Both must give the same pixels.
// usage: two_plugins_check GDK_PIXBUF_LOADER PYTHON_LIBRARY PICTURE_WITHOUT_PREAMBLE
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "host/python/picture_abi.h"

namespace {

void keep(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer result) {
  *static_cast<GdkPixbuf**>(result) = GDK_PIXBUF(g_object_ref(pixbuf));
}

GdkPixbuf* loadThroughLoader(void* loader, const std::vector<guchar>& bytes) {
  auto fill = reinterpret_cast<void (*)(GdkPixbufModule*)>(dlsym(loader, "fill_vtable"));
  if (fill == nullptr) return nullptr;
  GdkPixbufModule module{};
  fill(&module);
  GdkPixbuf* pixbuf = nullptr;
  GError* error = nullptr;
  gpointer context = module.begin_load(nullptr, keep, nullptr, &pixbuf, &error);
  if (context == nullptr ||
      !module.load_increment(context, bytes.data(), guint(bytes.size()), &error) ||
      !module.stop_load(context, &error)) {
    std::printf("gdk-pixbuf loader: %s\n", error != nullptr ? error->message : "failed");
    return nullptr;
  }
  return pixbuf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  if (dlsym(RTLD_DEFAULT, "kernelOpen") != nullptr) {
    std::printf("this program must not define the kernel services\n");
    return 1;
  }
  gchar* data = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(argv[3], &data, &size, nullptr)) return 1;
  const std::vector<guchar> bytes(data, data + size);
  g_free(data);

  void* loader = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  void* python = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (loader == nullptr || python == nullptr) {
    std::printf("%s\n", dlerror());
    return 1;
  }
  GdkPixbuf* pixbuf = loadThroughLoader(loader, bytes);
  if (pixbuf == nullptr) return 1;

  auto open = reinterpret_cast<decltype(&pictfilter_open)>(dlsym(python, "pictfilter_open"));
  auto read = reinterpret_cast<decltype(&pictfilter_read)>(dlsym(python, "pictfilter_read"));
  auto close = reinterpret_cast<decltype(&pictfilter_close)>(dlsym(python, "pictfilter_close"));
  PictfilterLayout layout{};
  char error[256] = "";
  PictfilterPicture* picture = open(argv[3], &layout, error, sizeof error);
  if (picture == nullptr) {
    std::printf("the second plugin: %s\n", error);
    return 1;
  }
  const size_t rowBytes = size_t(layout.width) * (layout.model == PICTFILTER_RGB ? 3 : 1);
  std::vector<uint8_t> rows(rowBytes * size_t(layout.height));
  const bool read_ = read(picture, rows.data(), rows.size(), error, sizeof error) != 0;
  close(picture);
  if (!read_) {
    std::printf("the second plugin: %s\n", error);
    return 1;
  }
  // The same pixels: the loader's in colour, the library's in its layout.
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      const uint8_t* p = rows.data() + size_t(y) * rowBytes;
      uint8_t rgb[3];
      if (layout.model == PICTFILTER_RGB) {
        std::memcpy(rgb, p + 3 * x, 3);
      } else if (layout.model == PICTFILTER_GRAY) {
        rgb[0] = rgb[1] = rgb[2] = p[x];
      } else {
        std::memcpy(rgb, layout.palette + 3 * p[x], 3);
      }
      if (std::memcmp(rgb, pixels + size_t(y) * size_t(stride) + 3 * size_t(x), 3) != 0) {
        std::printf("pixel %d,%d differs between the plugins\n", x, y);
        return 1;
      }
    }
  }
  g_object_unref(pixbuf);
  std::printf("two plugins, one kernel: %d x %d alike\n", layout.width, layout.height);
  return 0;
}
