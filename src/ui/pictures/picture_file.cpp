#include "ui/pictures/picture_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <cstring>

#include "platform/files/regular_file.h"

namespace velmora {

namespace {

// Qt's own bound when the application has set none (0 there means unbounded).
constexpr qint64 kDefaultLimitMegabytes = 256;
// Bytes a decoded pixel takes at most in the formats the reader makes.
constexpr qint64 kBytesPerPixel = 4;

QString TooLargeReason() {
  return QCoreApplication::translate("velmora::PictureFile", "画像が大きすぎます（%1 MB まで）。")
      .arg(PictureSizeLimit() >> 20);
}

PictureFile Fault(PictureFile::Fault what, QString reason) {
  PictureFile picture;
  picture.What = what;
  picture.Reason = std::move(reason);
  return picture;
}

}  // namespace

qint64 PictureSizeLimit() {
  const int megabytes = QImageReader::allocationLimit();
  return (megabytes > 0 ? megabytes : kDefaultLimitMegabytes) << 20;
}

PictureFile ReadPictureFile(const QString& path) {
  using Status = RegularFile::Status;
  RegularFile file(QFile::encodeName(path).toStdString(),
                   static_cast<std::uint64_t>(PictureSizeLimit()));
  switch (file.State()) {
    case Status::kOpen:
      break;
    case Status::kMissing:
      return Fault(PictureFile::Fault::kMissing, QString::fromLocal8Bit(std::strerror(ENOENT)));
    case Status::kNotRegular:
      return Fault(
          PictureFile::Fault::kNotAFile,
          QCoreApplication::translate("velmora::PictureFile", "通常のファイルではありません。"));
    case Status::kTooLarge:
      return Fault(PictureFile::Fault::kTooLarge, TooLargeReason());
    case Status::kFailed:
      return Fault(PictureFile::Fault::kUnreadable,
                   QString::fromLocal8Bit(std::strerror(file.Error())));
  }
  QFile device;
  if (!device.open(file.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return Fault(PictureFile::Fault::kUnreadable, device.errorString());
  // The name's suffix is a hint; the contents decide.
  QImageReader reader(&device, QFileInfo(path).suffix().toLatin1());
  const QSize size = reader.size();
  if (size.isValid() &&
      qint64(size.width()) * qint64(size.height()) * kBytesPerPixel > PictureSizeLimit()) {
    return Fault(PictureFile::Fault::kTooLarge, TooLargeReason());
  }
  PictureFile picture;
  picture.Image = reader.read();
  if (picture.Image.isNull())
    return Fault(PictureFile::Fault::kUnreadable, reader.errorString());
  return picture;
}

}  // namespace velmora
