#include "host/picture/drawing/text/text_fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace {

// Where Debian and the freedesktop conventions keep fonts and their caches:
// the folders the system's configuration names, without its rules.
constexpr char kFontFolders[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
)";

}  // namespace

void useFontFoldersOnly() {
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return;
  // Where the folders cannot be read, fontconfig's own configuration stays.
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontFolders),
                                     FcFalse) &&
      FcConfigBuildFonts(config)) {
    FcConfigSetCurrent(config);
  }
  FcConfigDestroy(config);  // the current configuration holds its own reference
}

void releaseTextFonts() {
  pango_cairo_font_map_set_default(nullptr);
}
