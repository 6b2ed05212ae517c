#include "ui/font_stand_ins.h"

#include <QStringList>

namespace velmora {
namespace {

// Tahoma is a narrow humanist sans like Verdana, whose descendant DejaVu Sans is; Arial's
// metric twin is Liberation Sans; Times New Roman's is Liberation Serif.
QStringList StandIns(const QString& family) {
  const QString lower = family.toLower();
  if (lower == u"times new roman")
    return {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
            QStringLiteral("Noto Serif CJK JP")};
  if (lower == u"arial")
    return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Noto Sans CJK JP")};
  return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")};
}

}  // namespace

QFont StandInFont(const QString& family) {
  QFont font(family);
  font.setFamilies(QStringList{family} + StandIns(family));
  return font;
}

QFont StandInFont(const QString& family, int designPixels) {
  QFont font = StandInFont(family);
  font.setPointSizeF(designPixels * 72.0 / 96.0);
  return font;
}

}  // namespace velmora
