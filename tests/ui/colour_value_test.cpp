/*
 * Checks both ways between a stored 32-bit colour value and a QColor. A plain value holds red in
 * its lowest byte, then green and blue; with 0xFF on top, the low byte picks a desktop colour,
 * looked up in the palette passed in. The fixed palette makes those results independent of the
 * desktop the tests run on.
 */
#include "ui/look/colour_value.h"

#include <QTest>

#include <cstdint>

namespace velmora {

class ColourValueTest : public QObject {
  Q_OBJECT

 private:
  // A palette whose roles are told apart by their colours.
  static QPalette Palette() {
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::Base, QColor(250, 250, 240));
    palette.setColor(QPalette::Highlight, QColor(0, 80, 160));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return palette;
  }

 private slots:
  void ValueToColour_data() {
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("red") << std::int32_t{0x000000FF} << QColor(255, 0, 0);
    QTest::addRow("blue") << std::int32_t{0x00FF0000} << QColor(0, 0, 255);
    QTest::addRow("mixed") << std::int32_t{0x00123456} << QColor(0x56, 0x34, 0x12);
    QTest::addRow("white") << std::int32_t{0x00FFFFFF} << QColor(255, 255, 255);
    // -16777201 is 0xFF00000F: the top byte asks for a desktop colour and 0x0F is the button face,
    // here (10, 20, 30).
    QTest::addRow("button face, as the file writes it")
        << std::int32_t{-16777201} << QColor(10, 20, 30);
    QTest::addRow("window background") << std::int32_t(0xFF000005U) << QColor(250, 250, 240);
    QTest::addRow("highlight") << std::int32_t(0xFF00000DU) << QColor(0, 80, 160);
    QTest::addRow("grey text") << std::int32_t(0xFF000011U) << QColor(120, 120, 120);
    // Number 0xC8 has no role, and the answer is black rather than an invalid colour.
    QTest::addRow("no such desktop colour") << std::int32_t(0xFF0000C8U) << QColor(0, 0, 0);
  }
  void ValueToColour() {
    QFETCH(std::int32_t, value);
    QFETCH(QColor, colour);
    QCOMPARE(ColorFromValue(value, Palette()), colour);
  }

  // What a colour dialog gives is stored as a plain colour, whatever its colour model.
  void ColourToPlainValue_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<std::int32_t>("value");
    QTest::addRow("red") << QColor(255, 0, 0) << std::int32_t{0x000000FF};
    QTest::addRow("mixed") << QColor(0x56, 0x34, 0x12) << std::int32_t{0x00123456};
    QTest::addRow("white") << QColor(Qt::white) << std::int32_t{0x00FFFFFF};
    QTest::addRow("from HSV") << QColor::fromHsv(240, 255, 255) << std::int32_t{0x00FF0000};
    // Alpha 10 is dropped: 3, 2 and 1 fill the blue, green and red bytes.
    QTest::addRow("translucent") << QColor(1, 2, 3, 10) << std::int32_t{0x00030201};
  }
  void ColourToPlainValue() {
    QFETCH(QColor, colour);
    QFETCH(std::int32_t, value);
    QCOMPARE(ValueFromColor(colour), value);
    // QCOMPARE also tells colour models and alpha apart, so the expected colour is first brought
    // to opaque RGB.
    QCOMPARE(ColorFromValue(value, Palette()), QColor(colour.toRgb().rgb()));
  }
};

}  // namespace velmora

QTEST_GUILESS_MAIN(velmora::ColourValueTest)
#include "colour_value_test.moc"
