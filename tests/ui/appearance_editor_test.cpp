/*
 * Drives the appearance editor against real files in temporary folders and checks what it shows,
 * stores and reports. Fixture owns the window and the editor and keeps the last value of four
 * signals, so a test acts through Apply, a load or a click and then reads signals, settings and
 * errors. Picture writes an image of one colour, which lets a single pixel tell which file was
 * shown. NoPicture makes the paths that must not be read as pictures. Where a test has two steps,
 * Reset clears what the first one signalled.
 */
#include "ui/main_window/appearance_editor.h"

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "support/hostile_pictures.h"
#include "ui/main_window/top_panel_menu.h"
#include "ui/pictures/picture_file.h"
#include "ui/text/ui_text.h"

namespace velmora {
namespace {

QImage Filled(const QColor& colour) {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The program's folder and another one with pictures in them, and an editor whose signals
// and errors are collected.
struct Fixture {
  QTemporaryDir programFolder;
  QTemporaryDir otherFolder;
  QWidget window;
  // Optional so that Start can replace the editor; it is declared after the window it is given,
  // and so destroyed before it.
  std::optional<AppearanceEditor> editor;
  QStringList errors;
  // Empty until a signal comes, while a signal for no picture leaves a null pixmap in it: tests
  // rely on the difference between no change and a cleared picture.
  std::optional<QPixmap> panelPicture;
  std::optional<QImage> watermark;
  std::optional<QColor> panelColour;
  std::optional<QColor> listColour;

  Fixture() { Start(programFolder.path()); }
  void Start(const QString& folder) {
    // A second call destroys the previous editor, which also ends its connections, so later
    // signals come from the new one alone.
    editor.emplace(&window, folder);
    editor->SetErrorDisplay([this](const QString& message) { errors << message; });
    QObject::connect(&*editor, &AppearanceEditor::PanelPictureChanged, &window,
                     [this](const QPixmap& picture) { panelPicture = picture; });
    QObject::connect(&*editor, &AppearanceEditor::WatermarkChanged, &window,
                     [this](const QImage& image) { watermark = image; });
    QObject::connect(&*editor, &AppearanceEditor::PanelColourChanged, &window,
                     [this](const QColor& colour) { panelColour = colour; });
    QObject::connect(&*editor, &AppearanceEditor::ListColourChanged, &window,
                     [this](const QColor& colour) { listColour = colour; });
  }
  QString Picture(const QTemporaryDir& folder, const QString& name, const QColor& colour) {
    const QString path = folder.filePath(name);
    Filled(colour).save(path);
    return path;
  }
  // Forgets the pictures signalled and the errors reported; the editor keeps its settings, and the
  // two colours stay.
  void Reset() {
    panelPicture.reset();
    watermark.reset();
    errors.clear();
  }
  // The picture the last signal of `which` showed, as its top left colour.
  QColor Shown(bool panel) const {
    // Both ways give an invalid colour when no signal came or its picture was null, so a
    // comparison with a real colour fails instead of reading an empty optional.
    if (panel)
      return panelPicture && !panelPicture->isNull() ? panelPicture->toImage().pixelColor(0, 0)
                                                     : QColor();
    return watermark && !watermark->isNull() ? watermark->pixelColor(0, 0) : QColor();
  }
  // The raw setting, in CP932 bytes: a name beyond ASCII has to go through FromCp932 before it is
  // compared with a QString.
  std::string Stored(bool panel) const {
    return panel ? editor->Settings().TopPanelBackground : editor->Settings().ViewBackground;
  }
  bool Load(bool panel, const QString& path) {
    return panel ? editor->LoadPanelPicture(path) : editor->LoadWatermark(path);
  }
};

// Something at `kind`'s path in `folder` that is no picture to read; empty when it cannot be
// made.
QString NoPicture(const QTemporaryDir& folder, const QString& kind) {
  const QString path = folder.filePath(kind + QStringLiteral(".png"));
  const QByteArray name = QFile::encodeName(path);
  // Nobody writes to the pipe, so opening it for reading in the ordinary way would wait forever.
  if (kind == u"pipe")
    return mkfifo(name.constData(), 0600) == 0 ? path : QString();
  if (kind == u"folder")
    return QDir().mkdir(path) ? path : QString();
  if (kind == u"device")
    return QStringLiteral("/dev/zero");
  if (kind == u"socket") {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);  // the file stays
    return bound ? path : QString();
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return {};
  if (kind == u"huge file") {
    // Sparse: over the limit without taking the disk.
    return file.resize(PictureSizeLimit() + 1) ? path : QString();
  }
  if (kind == u"huge picture") {
    // The length is passed because the data holds zero bytes: written as a C string it would end
    // after the 8-byte signature.
    file.write(testing::kHugePng.data(), qint64(testing::kHugePng.size()));
    return path;
  }
  // Sixteen bytes: the signature, a chunk length and the chunk name IHDR, so the file looks like a
  // PNG but has no picture size to read.
  file.write(testing::kCutOffPng.data(), qint64(testing::kCutOffPng.size()));
  return path;
}

}  // namespace

class AppearanceEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void LoadingAPictureStoresItsName_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addRow("panel, program's folder") << true << true;
    QTest::addRow("panel, other folder") << true << false;
    QTest::addRow("watermark, program's folder") << false << true;
    QTest::addRow("watermark, other folder") << false << false;
  }
  void LoadingAPictureStoresItsName() {
    QFETCH(bool, panel);
    QFETCH(bool, inProgramFolder);
    Fixture f;
    const QString path = f.Picture(inProgramFolder ? f.programFolder : f.otherFolder,
                                   QStringLiteral("背景.png"), Qt::red);
    QVERIFY(f.Load(panel, path));
    QCOMPARE(f.Shown(panel), QColor(Qt::red));
    // A picture in the program's folder is stored by its bare name, one elsewhere by its full
    // path.
    QCOMPARE(FromCp932(f.Stored(panel)), inProgramFolder ? QStringLiteral("背景.png") : path);
    QVERIFY(f.errors.isEmpty());
  }

  void AnUnreadablePictureChangesNothing_data() {
    QTest::addColumn<bool>("panel");
    QTest::addRow("panel") << true;
    QTest::addRow("watermark") << false;
  }
  void AnUnreadablePictureChangesNothing() {
    QFETCH(bool, panel);
    Fixture f;
    QVERIFY(f.Load(panel, f.Picture(f.programFolder, QStringLiteral("old.png"), Qt::blue)));
    // Without this the signal of the first load would fail the check that none came.
    f.Reset();
    const QString broken = f.otherFolder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the buffered bytes, so the editor finds the text in the file and not an
    // empty file.
    file.close();
    QVERIFY(!f.Load(panel, broken));
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.front().contains(broken));
    // A refused load signals nothing at all, not even a null picture.
    QVERIFY(!f.panelPicture && !f.watermark);
    QCOMPARE(f.Stored(panel), std::string("old.png"));
  }

  // At start a bare name is looked for in the program's folder, wherever that now is.
  void StartUpFindsThePicturesAgain() {
    Fixture f;
    f.Picture(f.programFolder, QStringLiteral("panel.png"), Qt::red);
    const QString elsewhere = f.Picture(f.otherFolder, QStringLiteral("mark.png"), Qt::blue);
    AppearanceSettings settings;
    settings.TopPanelBackground = "panel.png";
    settings.ViewBackground = *ToCp932(elsewhere);
    f.editor->Apply(settings);
    QCOMPARE(f.Shown(true), QColor(Qt::red));
    QCOMPARE(f.Shown(false), QColor(Qt::blue));

    QTemporaryDir moved;
    f.Picture(moved, QStringLiteral("panel.png"), Qt::green);
    // The same settings in another program folder: "panel.png" must now resolve to the green file
    // there, though the red one still exists in the old folder.
    f.Start(moved.path());
    f.editor->Apply(settings);
    QCOMPARE(f.Shown(true), QColor(Qt::green));
    QVERIFY(f.errors.isEmpty());
  }

  void AGonePictureIsSkippedWithItsSettingKept() {
    Fixture f;
    AppearanceSettings settings;
    settings.TopPanelBackground = "gone.png";
    settings.ViewBackground = "/nowhere/mark.png";
    f.editor->Apply(settings);
    // Apply signals a null picture for one it cannot find, where a refused load sends no signal.
    QVERIFY(f.panelPicture && f.panelPicture->isNull());
    QVERIFY(f.watermark && f.watermark->isNull());
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.editor->Settings().TopPanelBackground, settings.TopPanelBackground);
    QCOMPARE(f.editor->Settings().ViewBackground, settings.ViewBackground);
  }

  // What lies where a picture should: started with, it is passed over as a missing picture
  // is, quickly and without a word; chosen, it is refused with a message. Neither blocks on a
  // pipe, reads a device without end or takes the memory a huge picture asks for.
  void WhatIsNoPictureIsSkippedAtStartAndRefusedWhenChosen_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reportedAtStart");
    QTest::addRow("pipe") << "pipe" << false;
    QTest::addRow("folder") << "folder" << false;
    QTest::addRow("device") << "device" << false;
    QTest::addRow("socket") << "socket" << false;
    QTest::addRow("file over the size limit") << "huge file" << false;
    QTest::addRow("picture over the size limit") << "huge picture" << false;
    // The one row with messages at start: the file begins like a PNG but cannot be decoded, and
    // Apply reports that.
    QTest::addRow("cut-off picture") << "cut off" << true;
  }
  void WhatIsNoPictureIsSkippedAtStartAndRefusedWhenChosen() {
    QFETCH(QString, kind);
    QFETCH(bool, reportedAtStart);
    Fixture f;
    const QString path = NoPicture(f.otherFolder, kind);
    QVERIFY(!path.isEmpty());
    AppearanceSettings settings;
    settings.TopPanelBackground = *ToCp932(path);
    settings.ViewBackground = *ToCp932(path);
    QElapsedTimer clock;
    clock.start();
    f.editor->Apply(settings);
    // Five seconds catch a long read or decode; an Apply that blocks for good never reaches this
    // line.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(f.panelPicture && f.panelPicture->isNull());
    QVERIFY(f.watermark && f.watermark->isNull());
    // The same path serves as panel picture and watermark, so a reported failure counts twice.
    QCOMPARE(f.errors.size(), reportedAtStart ? 2 : 0);
    QCOMPARE(f.editor->Settings().TopPanelBackground, settings.TopPanelBackground);
    QCOMPARE(f.editor->Settings().ViewBackground, settings.ViewBackground);

    for (const bool panel : {true, false}) {
      // Clears the messages of the start or of the previous pass, so the one counted below belongs
      // to this load.
      f.Reset();
      QVERIFY(!f.Load(panel, path));
      QCOMPARE(f.errors.size(), 1);
      QVERIFY2(f.errors.front().startsWith(path + u'\n'), qPrintable(f.errors.front()));
      QCOMPARE(f.Stored(panel), settings.TopPanelBackground);
    }
  }

  void UnloadingForgetsThePicture() {
    Fixture f;
    const QString path = f.Picture(f.programFolder, QStringLiteral("a.png"), Qt::red);
    QVERIFY(f.editor->LoadPanelPicture(path));
    QVERIFY(f.editor->LoadWatermark(path));
    // The pictures are unloaded one at a time to show that they are independent: U1Click empties
    // the panel's picture and name and leaves the watermark, which N5Click then empties.
    f.editor->U1Click();
    QVERIFY(f.panelPicture->isNull());
    QVERIFY(f.editor->Settings().TopPanelBackground.empty());
    QVERIFY(!f.watermark->isNull());
    f.editor->N5Click();
    QVERIFY(f.watermark->isNull());
    QVERIFY(f.editor->Settings().ViewBackground.empty());
  }

  void ColoursStartFromTheSettings() {
    Fixture f;
    f.editor->Apply(AppearanceSettings{});
    QCOMPARE(*f.panelColour, QApplication::palette().color(QPalette::Button));
    QCOMPARE(*f.listColour, QColor(Qt::white));
  }

  // The colour dialogs start on the current colour; Cancel keeps it, OK stores a plain one.
  void TheColourDialogsChangeTheColours_data() {
    QTest::addColumn<bool>("panel");
    QTest::addRow("panel") << true;
    QTest::addRow("list") << false;
  }
  void TheColourDialogsChangeTheColours() {
    QFETCH(bool, panel);
    Fixture f;
    f.editor->Apply(AppearanceSettings{});
    const auto open = [&] {
      // The click returns with the dialog still open as a child of the window; a call that waited
      // for the answer would never let the test find it.
      panel ? f.editor->N3Click() : f.editor->D1Click();
      auto* dialog = f.window.findChild<QColorDialog*>();
      return dialog;
    };
    const QColor before = panel ? f.editor->PanelColour() : f.editor->ListColour();
    QColorDialog* dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->currentColor(), before);
    dialog->setCurrentColor(QColor(0, 255, 0));
    dialog->reject();
    QCOMPARE(panel ? f.editor->PanelColour() : f.editor->ListColour(), before);
    // Removes the cancelled dialog from the window's children, so the next search can find only
    // the new one.
    delete dialog;

    dialog = open();
    dialog->setCurrentColor(QColor(0, 255, 0));
    dialog->accept();
    QCOMPARE(panel ? *f.panelColour : *f.listColour, QColor(0, 255, 0));
    // Green 255 sits in the second byte, 255 * 256 = 0x0000FF00, and the zero top byte marks a
    // plain colour.
    QCOMPARE(panel ? f.editor->Settings().TopPanelBackgroundColor
                   : f.editor->Settings().ViewBackgroundColor,
             0x0000FF00);
  }

  void ThePictureDialogOffersEveryReadableFormat() {
    const QString filter = AppearanceEditor::PictureFileFilter();
    QVERIFY(filter.startsWith(QStringLiteral("すべて (")));
    // Filter entries are separated by ";;"; the first has to list every suffix by itself.
    const QString all = filter.section(QStringLiteral(";;"), 0, 0);
    // The formats depend on the image plugins installed, so Qt is asked at run time; the suffixes
    // after this loop are demanded in any case.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
      QVERIFY2(all.contains(QStringLiteral("*.") + QString::fromLatin1(format)), format);
    for (const char* suffix : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.ico"})
      QVERIFY2(all.contains(QString::fromLatin1(suffix)), suffix);

    Fixture f;
    f.editor->N1Click();
    auto* dialog = f.window.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters().join(QStringLiteral(";;")), filter);
    dialog->selectFile(f.Picture(f.otherFolder, QStringLiteral("p.png"), Qt::red));
    // QFileDialog declares accept protected; through QDialog it is public and, being virtual,
    // still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    QCOMPARE(f.Shown(true), QColor(Qt::red));
  }

  void TheTopPanelMenuOffersSevenItems() {
    TopPanelMenu menu;
    QStringList captions;
    std::vector<TopPanelChoice> chosen;
    QObject::connect(&menu, &TopPanelMenu::Chosen, &menu,
                     [&](TopPanelChoice choice) { chosen.push_back(choice); });
    // Triggering an action runs the connected lambda at once, so the choices are collected in menu
    // order. The separator is triggered too but gives no choice: seven captions, six choices.
    for (QAction* action : menu.actions()) {
      captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
      action->trigger();
    }
    QCOMPARE(captions,
             (QStringList{"バックグランド画像をロード(&I)...", "バックグランド画像をアンロード(&U)",
                          "バックグランド色の設定(&C)...", "-",
                          "リストビューのウォータマーク画像をロード(&L)...",
                          "リストビューのウォータマーク画像をアンロード(&D)",
                          "リストビューのバックグランド色の設定(&B)..."}));
    QCOMPARE(chosen, (std::vector<TopPanelChoice>{
                         TopPanelChoice::kLoadPanelPicture, TopPanelChoice::kUnloadPanelPicture,
                         TopPanelChoice::kPanelColour, TopPanelChoice::kLoadWatermark,
                         TopPanelChoice::kUnloadWatermark, TopPanelChoice::kListColour}));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::AppearanceEditorTest)
#include "appearance_editor_test.moc"
