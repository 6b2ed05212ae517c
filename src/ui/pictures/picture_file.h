#pragma once

#include <QImage>
#include <QString>

namespace velmora {

// A picture read from a file the user named, bounded as Qt's image reader bounds a picture
// (QImageReader::allocationLimit): neither a larger file nor a picture that would take more
// memory than that once decoded is read. The file is opened without waiting, and only a
// regular file is read: a pipe, a device, a folder or a socket is no picture.
struct PictureFile {
  enum class Fault {
    kNone,        // Image holds the picture
    kMissing,     // nothing at the path
    kNotAFile,    // a pipe, a device, a folder or a socket
    kTooLarge,    // the file, or the decoded picture, over the bound
    kUnreadable,  // cannot be opened or decoded
  };

  QImage Image;
  Fault What = Fault::kNone;
  // Why, for the user (empty with kNone).
  QString Reason;
};

PictureFile ReadPictureFile(const QString& path);

// The most bytes a picture may take, as file or decoded.
qint64 PictureSizeLimit();

}  // namespace velmora
