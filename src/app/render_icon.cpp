// velmora-render-icon FOLDER SIZE...: draws the program's icon into an icon theme folder,
// FOLDER/SIZExSIZE/apps/velmora-remote.png for each size, at build time and without a display.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

#include "ui/pictures/program_pictures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("Usage: velmora-render-icon FOLDER SIZE...\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QIcon icon = velmora::ApplicationIcon();
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QByteArray(argv[i]).toInt(&ok);
    if (!ok || size <= 0) {
      std::fprintf(stderr, "velmora-render-icon: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = apps + QStringLiteral("/velmora-remote.png");
    if (!QDir().mkpath(apps) || !icon.pixmap(QSize(size, size), 1.0).save(file, "PNG")) {
      std::fprintf(stderr, "velmora-render-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
