/*
 * Checks the two functions that shorten a chosen picture's path for storage and turn the stored
 * name back into a path. StoredPictureName cuts the path to a bare file name when the picture lies
 * directly in the program's folder and otherwise keeps it whole; ResolvePictureName puts the
 * current folder in front of a bare name and leaves a name with a slash in it alone. Qt Test runs
 * each test once for every row of the function with the same name plus _data.
 */
#include "ui/pictures/picture_name.h"

#include <QTest>

#include <string>

namespace velmora {

class PictureNameTest : public QObject {
  Q_OBJECT

 private slots:
  void StoresPicturesBesideTheProgramByName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stored");
    QTest::addRow("in the program's folder") << "/opt/velmora/bg.png"
                                             << "/opt/velmora"
                                             << "bg.png";
    QTest::addRow("in another folder") << "/home/u/Pictures/bg.png"
                                       << "/opt/velmora"
                                       << "/home/u/Pictures/bg.png";
    // Only a direct child is shortened. Stored as "img/bg.png", this one would not be found again,
    // since a name with a slash is not joined to the folder on the way back.
    QTest::addRow("in a folder below it") << "/opt/velmora/img/bg.png"
                                          << "/opt/velmora"
                                          << "/opt/velmora/img/bg.png";
    // As text, "/opt/velmora" is a prefix of "/opt/velmora2/bg.png", so comparing prefixes alone
    // is not enough: the folder name has to end where the match ends.
    QTest::addRow("in a folder that merely starts alike") << "/opt/velmora2/bg.png"
                                                          << "/opt/velmora"
                                                          << "/opt/velmora2/bg.png";
    QTest::addRow("compared character for character") << "/opt/Velmora/bg.png"
                                                      << "/opt/velmora"
                                                      << "/opt/Velmora/bg.png";
    // The root already ends in its slash, so a rule that expects one more slash after the folder
    // would miss this picture.
    QTest::addRow("program at the root") << "/bg.png"
                                         << "/"
                                         << "bg.png";
    QTest::addRow("Japanese name") << "/opt/velmora/背景.jpg"
                                   << "/opt/velmora"
                                   << "背景.jpg";
  }
  void StoresPicturesBesideTheProgramByName() {
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    // toStdString and fromStdString both use UTF-8, so the Japanese row survives the trip through
    // std::string.
    QCOMPARE(QString::fromStdString(StoredPictureName(chosen.toStdString(), folder.toStdString())),
             stored);
  }

  // A bare name follows the program's folder wherever it has moved.
  void ResolvesStoredNames_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addRow("bare name") << "bg.png"
                               << "/srv/velmora"
                               << "/srv/velmora/bg.png";
    QTest::addRow("full path") << "/home/u/bg.png"
                               << "/srv/velmora"
                               << "/home/u/bg.png";
    // A slash is enough to keep a name as it is; it need not start with one.
    QTest::addRow("relative path kept") << "img/bg.png"
                                        << "/srv/velmora"
                                        << "img/bg.png";
    // The join must not double the slash: "/" and "bg.png" give "/bg.png", not "//bg.png".
    QTest::addRow("program at the root") << "bg.png"
                                         << "/"
                                         << "/bg.png";
  }
  void ResolvesStoredNames() {
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(ResolvePictureName(stored.toStdString(), folder.toStdString())),
             path);
  }
};

}  // namespace velmora

QTEST_GUILESS_MAIN(velmora::PictureNameTest)
#include "picture_name_test.moc"
