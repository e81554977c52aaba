// Drives Qt's image I/O as a program would, for the plugin's tests.
//   qt_check same A B        A and B read (any format) to the same pixels;
//                            A's size and image format known before its
//                            pixels, and A read again from a device with no
//                            format and no name (by content)
//   qt_check refuse FILE     reading fails: a null image and an error string;
//                            prints what the plugin logged
//   qt_check save IN OUT FORM [DPI]  IN written as OUT in the format
//                            "pict", as it reads (as-read), as an indexed
//                            image (indexed) or in colour (rgb); at DPI dots
//                            per inch (the image's dots per metre) if given
//   qt_check info FILE       size, format, dots per inch
//   qt_check formats         the formats QImageReader and QImageWriter list
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>
#include <cstdio>

namespace {

QString logged;

void keepMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
  logged += message + "\n";
}

QImage rgbOf(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB888);
}

bool samePixels(const QImage& a, const QImage& b, const char* what) {
  const QImage pa = rgbOf(a), pb = rgbOf(b);
  if (pa.size() != pb.size()) {
    std::printf("%s: %d x %d against %d x %d\n", what, pa.width(), pa.height(), pb.width(),
                pb.height());
    return false;
  }
  for (int y = 0; y < pa.height(); ++y) {
    if (std::memcmp(pa.constScanLine(y), pb.constScanLine(y), size_t(pa.width()) * 3) != 0) {
      std::printf("%s: row %d differs\n", what, y);
      return false;
    }
  }
  return true;
}

int same(const QString& a, const QString& b) {
  QImageReader reader(a);
  const QSize size = reader.size();
  const QImage::Format format = reader.imageFormat();
  QImage first;
  if (!reader.read(&first)) {
    std::printf("%s: %s\n%s", qPrintable(a), qPrintable(reader.errorString()), qPrintable(logged));
    return 1;
  }
  if (size != first.size() || format != first.format()) {
    std::printf("%s: told %d x %d format %d before reading, read %d x %d format %d\n",
                qPrintable(a), size.width(), size.height(), int(format), first.width(),
                first.height(), int(first.format()));
    return 1;
  }
  QImage second(b);
  if (second.isNull()) {
    std::printf("%s does not read\n", qPrintable(b));
    return 1;
  }
  QFile file(a);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QBuffer buffer;
  buffer.setData(file.readAll());
  buffer.open(QIODevice::ReadOnly);
  QImageReader byContent(&buffer);
  const QImage third = byContent.read();
  if (third.isNull()) {
    std::printf("%s by content: %s\n", qPrintable(a), qPrintable(byContent.errorString()));
    return 1;
  }
  return samePixels(first, second, qPrintable(a)) && samePixels(third, second, "by content") ? 0
                                                                                             : 1;
}

int refuse(const QString& path) {
  QImageReader reader(path);
  const QImage image = reader.read();
  if (!image.isNull() || reader.errorString().isEmpty()) {
    std::printf("%s read\n", qPrintable(path));
    return 1;
  }
  std::printf("%s\n%s", qPrintable(reader.errorString()), qPrintable(logged));
  return 0;
}

// Refused under an allocation limit of `megabytes`.
int limited(int megabytes, const QString& path) {
  QImageReader::setAllocationLimit(megabytes);
  return refuse(path);
}

int save(const QString& in, const QString& out, const QString& form, int dpi) {
  QImage image(in);
  if (image.isNull()) return 1;
  if (form == "indexed")
    image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  if (form == "rgb") image = image.convertToFormat(QImage::Format_RGB32);
  if (dpi > 0) {
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  }
  QImageWriter writer(out, "pict");
  if (!writer.write(image)) {
    std::printf("%s\n%s", qPrintable(writer.errorString()), qPrintable(logged));
    return 1;
  }
  return 0;
}

int info(const QString& path) {
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) return 1;
  std::printf("%d x %d, format %d, %ld x %ld dpi\n", image.width(), image.height(),
              int(image.format()), std::lround(image.dotsPerMeterX() * 0.0254),
              std::lround(image.dotsPerMeterY() * 0.0254));
  return 0;
}

int formats() {
  for (const QByteArray& name : QImageReader::supportedImageFormats()) {
    std::printf("read %s\n", name.constData());
  }
  for (const QByteArray& name : QImageWriter::supportedImageFormats()) {
    std::printf("write %s\n", name.constData());
  }
  for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
    std::printf("mime %s\n", name.constData());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qInstallMessageHandler(keepMessages);
  const QStringList args = application.arguments();
  const QString command = args.value(1);
  if (command == "same" && args.size() == 4) return same(args[2], args[3]);
  if (command == "refuse" && args.size() == 3) return refuse(args[2]);
  if (command == "limited" && args.size() == 4) return limited(args[2].toInt(), args[3]);
  if (command == "save" && (args.size() == 5 || args.size() == 6)) {
    return save(args[2], args[3], args[4], args.value(5).toInt());
  }
  if (command == "info" && args.size() == 3) return info(args[2]);
  if (command == "formats") return formats();
  std::fprintf(stderr, "usage: qt_check same|refuse|save|info|formats ...\n");
  return 2;
}
