#pragma once

#include <QFont>
#include <QString>

namespace velmora {

// The fonts the program was designed with, or the closest ones this system has. Sizes are the
// design's pixels at 96 dpi; the fonts are set in points so that they follow the screen's dpi.
// Japanese text always falls back to a Japanese font (not a Chinese or Korean one that happens
// to hold the same characters).

// A font of `family` as the windows name it ("Tahoma", "Arial", "Times New Roman", or what a
// setting holds), backed by the closest families this system has and by its Japanese font, so
// that the family is kept for the settings while the text renders in real glyphs.
QFont StandInFont(const QString& family);
QFont StandInFont(const QString& family, double designPixels);

// Tahoma, the windows' own font (11 pixels in the main window).
QFont TahomaFont(double designPixels);
// "ＭＳ ゴシック": fixed pitch, used for the hexadecimal grid.
QFont GothicFont(double designPixels);
// Times New Roman.
QFont TimesFont(double designPixels, bool bold);

}  // namespace velmora
