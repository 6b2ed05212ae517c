/*
 * Makes fonts that ask for a Windows family first and then for a list of substitutes. StandInsOf
 * chooses the list and a style hint by the family's name, the first StandInFont puts them behind
 * that family, and its overload adds the size. The named helpers go through the overload and set
 * at most a pitch or a weight.
 */
#include "ui/look/program_fonts.h"

#include <QStringList>

namespace velmora {

namespace {

// 12 design pixels become 9 points.
constexpr double kPointsPerDesignPixel = 72.0 / 96.0;

struct StandIn {
  QFont::StyleHint Hint;
  QStringList Families;
};

// Tahoma's narrow, open shapes are DejaVu Sans Condensed's; Arial's and Times New Roman's
// metric twins are Liberation Sans and Serif; the Japanese fonts come last.
StandIn StandInsOf(const QString& family) {
  const QString lower = family.toLower();
  if (lower == u"times new roman") {
    return {QFont::Serif,
            {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
             QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK JP")}};
  }
  if (lower == u"arial") {
    return {QFont::SansSerif,
            {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
             QStringLiteral("Noto Sans CJK JP")}};
  }
  // toLower also lowers full-width letters, so "ＭＳ ゴシック" arrives here as "ｍｓ ゴシック".
  if (lower == u"ｍｓ ゴシック" || lower == u"ms gothic") {
    return {QFont::Monospace,
            {QStringLiteral("MS Gothic"), QStringLiteral("Noto Sans Mono CJK JP"),
             QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
             QStringLiteral("DejaVu Sans Mono")}};
  }
  // Tahoma and every family not named above end up here.
  return {QFont::SansSerif,
          {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Noto Sans"),
           QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
           QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
           QStringLiteral("VL PGothic")}};
}

}  // namespace

QFont StandInFont(const QString& family) {
  const StandIn standIn = StandInsOf(family);
  QFont font(family);
  // The requested family stays first, so it is used wherever it is installed and font.family()
  // still returns it.
  font.setFamilies(QStringList{family} + standIn.Families);
  font.setStyleHint(standIn.Hint);
  return font;
}

QFont StandInFont(const QString& family, double designPixels) {
  QFont font = StandInFont(family);
  font.setPointSizeF(designPixels * kPointsPerDesignPixel);
  return font;
}

QFont TahomaFont(double designPixels) {
  return StandInFont(QStringLiteral("Tahoma"), designPixels);
}

QFont GothicFont(double designPixels) {
  QFont font = StandInFont(QStringLiteral("ＭＳ ゴシック"), designPixels);
  font.setFixedPitch(true);
  return font;
}

QFont TimesFont(double designPixels, bool bold) {
  QFont font = StandInFont(QStringLiteral("Times New Roman"), designPixels);
  font.setBold(bold);
  return font;
}

}  // namespace velmora
