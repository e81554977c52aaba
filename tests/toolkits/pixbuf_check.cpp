// Drives gdk-pixbuf as a program would, for the loader's tests.
//   pixbuf_check same A B       A and B load (any format) to the same pixels;
//                               A also through a GdkPixbufLoader fed 1000
//                               bytes at a time, and without its name
//   pixbuf_check refuse FILE    loading fails; prints the GError's message
//   pixbuf_check save IN OUT [KEY=VALUE...]
//                               IN saved as OUT in the format "pict", with
//                               those save options; prints a GError's message
//   pixbuf_check info FILE      width, height, x-dpi and y-dpi
//   pixbuf_check fileinfo FILE  the format and size gdk_pixbuf_get_file_info
//                               gives (the loader is asked for the size only)
//   pixbuf_check formats        the formats gdk-pixbuf knows, one a line
//   pixbuf_check type FILE      the content type guessed from FILE's bytes
//                               alone, as the loader chooses a module
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pixbuf {
  GdkPixbuf* p = nullptr;
  ~Pixbuf() {
    if (p != nullptr) g_object_unref(p);
  }
};

bool readFile(const char* path, std::vector<guchar>* bytes) {
  gchar* data = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path, &data, &size, nullptr)) return false;
  bytes->assign(data, data + size);
  g_free(data);
  return true;
}

// Loads through a GdkPixbufLoader, in increments, by MIME type guessed
// from the bytes (as gdk_pixbuf_new_from_stream does) when `named` is false.
// With a size, the loader is asked for the picture at that size.
GdkPixbuf* loadIncrementally(const char* path, size_t step, GError** error, int width = 0,
                             int height = 0) {
  std::vector<guchar> bytes;
  if (!readFile(path, &bytes)) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (width > 0 && height > 0) gdk_pixbuf_loader_set_size(loader, width, height);
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size(); at += step) {
    ok = gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min(step, bytes.size() - at),
                                 error);
  }
  ok = gdk_pixbuf_loader_close(loader, ok ? error : nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

std::vector<guchar> rgbOf(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<guchar> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  return rgb;
}

bool samePixels(GdkPixbuf* a, GdkPixbuf* b, const char* what) {
  if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b)) {
    std::printf("%s: %d x %d against %d x %d\n", what, gdk_pixbuf_get_width(a),
                gdk_pixbuf_get_height(a), gdk_pixbuf_get_width(b), gdk_pixbuf_get_height(b));
    return false;
  }
  const std::vector<guchar> pa = rgbOf(a), pb = rgbOf(b);
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i] != pb[i]) {
      const size_t pixel = i / 3, width = size_t(gdk_pixbuf_get_width(a));
      std::printf("%s: pixel %zu,%zu differs\n", what, pixel % width, pixel / width);
      return false;
    }
  }
  return true;
}

int same(const char* a, const char* b) {
  GError* error = nullptr;
  Pixbuf first{gdk_pixbuf_new_from_file(a, &error)};
  if (first.p == nullptr) {
    std::printf("%s: %s\n", a, error->message);
    return 1;
  }
  Pixbuf second{gdk_pixbuf_new_from_file(b, &error)};
  if (second.p == nullptr) {
    std::printf("%s: %s\n", b, error->message);
    return 1;
  }
  Pixbuf increments{loadIncrementally(a, 1000, &error)};
  if (increments.p == nullptr) {
    std::printf("%s in increments: %s\n", a, error != nullptr ? error->message : "no pixbuf");
    return 1;
  }
  return samePixels(first.p, second.p, a) && samePixels(increments.p, second.p, "increments") ? 0
                                                                                              : 1;
}

// Refused by file and in increments alike; the file's message printed.
int refuse(const char* path) {
  GError* error = nullptr;
  Pixbuf pixbuf{gdk_pixbuf_new_from_file(path, &error)};
  if (pixbuf.p != nullptr) {
    std::printf("%s loaded\n", path);
    return 1;
  }
  GError* incremental = nullptr;
  Pixbuf increments{loadIncrementally(path, 1000, &incremental)};
  if (increments.p != nullptr) {
    std::printf("%s loaded in increments\n", path);
    return 1;
  }
  // gdk_pixbuf_new_from_file puts the file's name before the loader's words.
  const bool alike =
      incremental != nullptr && std::strstr(error->message, incremental->message) != nullptr;
  std::printf("%s\n", error->message);
  if (!alike)
    std::printf("in increments: %s\n", incremental != nullptr ? incremental->message : "no error");
  g_error_free(error);
  if (incremental != nullptr) g_error_free(incremental);
  return alike ? 0 : 1;
}

// Loaded at a size, by file and in increments: "W x H" of each.
int atSize(const char* path, int width, int height) {
  GError* error = nullptr;
  Pixbuf file{gdk_pixbuf_new_from_file_at_size(path, width, height, &error)};
  if (file.p == nullptr) {
    std::printf("%s\n", error->message);
    return 1;
  }
  Pixbuf increments{loadIncrementally(path, 1000, &error, width, height)};
  if (increments.p == nullptr) {
    std::printf("in increments: %s\n", error != nullptr ? error->message : "no pixbuf");
    return 1;
  }
  std::printf("%d x %d, %d x %d in increments\n", gdk_pixbuf_get_width(file.p),
              gdk_pixbuf_get_height(file.p), gdk_pixbuf_get_width(increments.p),
              gdk_pixbuf_get_height(increments.p));
  return 0;
}

int save(const char* in, const char* out, std::vector<std::string> options) {
  std::vector<std::string> keyText, valueText;
  for (const std::string& option : options) {
    keyText.push_back(option.substr(0, option.find('=')));
    valueText.push_back(option.substr(option.find('=') + 1));
  }
  std::vector<char*> keys, values;
  for (size_t i = 0; i < options.size(); ++i) {
    keys.push_back(keyText[i].data());
    values.push_back(valueText[i].data());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  GError* error = nullptr;
  Pixbuf pixbuf{gdk_pixbuf_new_from_file(in, &error)};
  if (pixbuf.p == nullptr ||
      !gdk_pixbuf_savev(pixbuf.p, out, "pict", keys.data(), values.data(), &error)) {
    std::printf("%s\n", error->message);
    return 1;
  }
  // And to a buffer, through the callback.
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_bufferv(pixbuf.p, &buffer, &size, "pict", keys.data(), values.data(),
                                  &error)) {
    std::printf("to a buffer: %s\n", error->message);
    return 1;
  }
  std::vector<guchar> written;
  const bool alike = readFile(out, &written) && written.size() == size &&
                     std::memcmp(written.data(), buffer, size) == 0;
  g_free(buffer);
  if (!alike) std::printf("the file and the buffer differ\n");
  return alike ? 0 : 1;
}

int info(const char* path) {
  GError* error = nullptr;
  Pixbuf pixbuf{gdk_pixbuf_new_from_file(path, &error)};
  if (pixbuf.p == nullptr) {
    std::printf("%s\n", error->message);
    return 1;
  }
  const char* x = gdk_pixbuf_get_option(pixbuf.p, "x-dpi");
  const char* y = gdk_pixbuf_get_option(pixbuf.p, "y-dpi");
  std::printf("%d x %d, %s x %s dpi\n", gdk_pixbuf_get_width(pixbuf.p),
              gdk_pixbuf_get_height(pixbuf.p), x != nullptr ? x : "-", y != nullptr ? y : "-");
  return 0;
}

int fileInfo(const char* path) {
  int width = 0, height = 0;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path, &width, &height);
  if (format == nullptr) {
    std::printf("%s: no format\n", path);
    return 1;
  }
  gchar* name = gdk_pixbuf_format_get_name(format);
  std::printf("%s %d x %d\n", name, width, height);
  g_free(name);
  return 0;
}

int formats() {
  GSList* list = gdk_pixbuf_get_formats();
  for (GSList* f = list; f != nullptr; f = f->next) {
    auto* format = static_cast<GdkPixbufFormat*>(f->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    std::printf("%s%s\n", name, gdk_pixbuf_format_is_writable(format) ? " writable" : "");
    g_free(name);
  }
  g_slist_free(list);
  return 0;
}

int type(const char* path) {
  std::vector<guchar> bytes;
  if (!readFile(path, &bytes)) return 1;
  gboolean uncertain = FALSE;
  gchar* guessed =
      g_content_type_guess(nullptr, bytes.data(), std::min<gsize>(bytes.size(), 4096), &uncertain);
  gchar* mime = g_content_type_get_mime_type(guessed);
  std::printf("%s\n", mime);
  g_free(mime);
  g_free(guessed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "same" && argc == 4) return same(argv[2], argv[3]);
  if (command == "refuse" && argc == 3) return refuse(argv[2]);
  if (command == "atsize" && argc == 5)
    return atSize(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "save" && argc >= 4) {
    return save(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  }
  if (command == "info" && argc == 3) return info(argv[2]);
  if (command == "fileinfo" && argc == 3) return fileInfo(argv[2]);
  if (command == "formats") return formats();
  if (command == "type" && argc == 3) return type(argv[2]);
  std::fprintf(stderr, "usage: pixbuf_check same|refuse|save|info|fileinfo|formats|type ...\n");
  return 2;
}
