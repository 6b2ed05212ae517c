#pragma once

#include <QFont>
#include <QString>

namespace velmora {

// A font of `family` as the windows name it ("Tahoma", "Arial", "Times New Roman", or what a
// setting holds), backed by the closest families this system has and by its Japanese font,
// so that the family is kept for the settings while the text renders in real glyphs of the
// right shapes (Japanese forms of the kanji, not Chinese ones).
QFont StandInFont(const QString& family);

// The same for a size in design pixels (96 dpi), which the font turns into points so that
// it grows with the screen's logical dpi.
QFont StandInFont(const QString& family, int designPixels);

}  // namespace velmora
