/*
 * Supplies the program's fonts by role: sans serif, fixed pitch and serif. Each function lists the
 * Windows face first and then substitutes in order of preference, and DesignFont turns the list
 * into a QFont. The style hint guides Qt's choice when none of the families is installed.
 */
#include "ui/program_fonts.h"

#include <QStringList>

namespace velmora {

namespace {

// Design sizes are pixels at 96 dpi, and a point is 1/72 inch: 12 design pixels become 9 points.
constexpr double kPointsPerDesignPixel = 72.0 / 96.0;

QFont DesignFont(const QStringList& families, QFont::StyleHint hint, double designPixels) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  // A size in points rather than pixels lets the text grow with the screen's logical dpi.
  font.setPointSizeF(designPixels * kPointsPerDesignPixel);
  return font;
}

}  // namespace

QFont TahomaFont(double designPixels) {
  // DejaVu Sans Condensed has Tahoma's narrow, open shapes; plain DejaVu Sans is Verdana's.
  return DesignFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                     QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                     QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP"),
                     QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")},
                    QFont::SansSerif, designPixels);
}

QFont GothicFont(double designPixels) {
  QFont font = DesignFont({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                           QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("IPAGothic"),
                           QStringLiteral("VL Gothic"), QStringLiteral("DejaVu Sans Mono")},
                          QFont::Monospace, designPixels);
  font.setFixedPitch(true);
  return font;
}

QFont TimesFont(double designPixels, bool bold) {
  QFont font = DesignFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                           QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif"),
                           QStringLiteral("Noto Serif CJK JP")},
                          QFont::Serif, designPixels);
  font.setBold(bold);
  return font;
}

}  // namespace velmora
