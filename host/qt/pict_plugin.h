// The Qt image-format plugin for PICT pictures (libqpict.so): format
// "pict", also by the suffixes .pct and .pic, and by content.
#pragma once

#include <QImageIOPlugin>

class PictPlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pict.json")

 public:
  // `device` may be null: Qt asks so to list the formats.
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};
