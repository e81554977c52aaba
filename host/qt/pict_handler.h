// Reads and writes one PICT picture on a QIODevice for QImageReader and
// QImageWriter. The size and the image format are known before the pixels
// (option(Size), option(ImageFormat)): the device's bytes are taken into a
// memory file and the picture described, and for pictures of up to 8 bits
// read up to their first row, which brings the colour table.
#pragma once

#include <QImageIOHandler>
#include <QString>

#include "host/picture/memory_file.h"
#include "host/toolkit/toolkit_picture.h"

class PictHandler : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* image) override;
  bool write(const QImage& image) override;
  QVariant option(ImageOption option) const override;
  bool supportsOption(ImageOption option) const override;

  // The device's next bytes look like a PICT file; nothing is consumed.
  static bool canRead(QIODevice* device);

 private:
  // Takes in the device's bytes and describes the picture, once.
  bool prepare() const;
  bool takeIn() const;
  bool readImage(QImage* image);
  bool writeImage(const QImage& image);
  bool fail(const QString& message) const;

  enum class State { Unread, Described, Failed, Done };
  mutable State state_ = State::Unread;
  mutable MemoryFile data_;
  mutable ToolkitPicture picture_;
  mutable RasterInfo layout_;
};

// The QImage format rows of `layout` are stored in.
QImage::Format imageFormatFor(const RasterInfo& layout);
