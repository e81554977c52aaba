/*
 * Tells Qt which formats and devices the plugin serves and makes the handler for them. Reading is
 * granted by a look at the device's content, writing by the format name alone.
 */
#include "host/qt/pict_plugin.h"

#include "host/qt/pict_handler.h"

namespace {

bool isPictFormat(const QByteArray& format) {
  const QByteArray name = format.toLower();
  return name == "pict" || name == "pct" || name == "pic";
}

// QuickTime image files and MacPaint paintings: read, never written.
bool isImageFileFormat(const QByteArray& format) {
  const QByteArray name = format.toLower();
  return name == "qtif" || name == "pntg";
}

}  // namespace

QImageIOPlugin::Capabilities PictPlugin::capabilities(QIODevice* device,
                                                      const QByteArray& format) const {
  const bool named = isPictFormat(format);
  if (isImageFileFormat(format)) {
    // With no device there is no content to check, so the name decides.
    if (device == nullptr) return CanRead;
    return device->isReadable() && PictHandler::canRead(device) ? CanRead : Capabilities();
  }
  // An empty format asks for detection by content; it passes here but can gain CanRead at most, as
  // writing needs a name.
  if (!named && !format.isEmpty()) return {};
  if (device == nullptr) return named ? Capabilities(CanRead | CanWrite) : Capabilities();
  Capabilities capabilities;
  // Read only what is a PICT by its content: .pic names other formats too.
  if (device->isReadable() && PictHandler::canRead(device)) capabilities |= CanRead;
  if (named && device->isWritable()) capabilities |= CanWrite;
  return capabilities;
}

QImageIOHandler* PictPlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new PictHandler;
  handler->setDevice(device);
  // A picture found by content arrives without a name and is called "pict".
  handler->setFormat(format.isEmpty() ? QByteArray("pict") : format);
  return handler;
}
