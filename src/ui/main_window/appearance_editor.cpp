/*
 * Keeps the colours and pictures of the top panel and the list in settings_ and announces changes
 * by signal; it paints nothing itself. Choose leads a menu choice to a dialog or an unload, and a
 * dialog's result comes back later through a member function such as LoadPanelPicture or
 * SetPanelColour. Apply takes over a whole set of settings and announces all four parts. Pictures
 * are held by stored name, which ResolvedPath turns into a path and ReadPicture makes from one.
 */
#include "ui/main_window/appearance_editor.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QStringList>
#include <QWidget>

#include "ui/look/colour_value.h"
#include "ui/pictures/picture_file.h"
#include "ui/pictures/picture_name.h"
#include "ui/text/ui_text.h"

namespace velmora {

// Filled by position, so the order here must follow the members of AppearanceSettings.
// StoreAppearance is the way back and has to cover the same four fields.
AppearanceSettings AppearanceOf(const AppSettings& settings) {
  return {settings.TopPanelBackground, settings.TopPanelBackgroundColor, settings.ViewBackground,
          settings.ViewBackgroundColor};
}

void StoreAppearance(const AppearanceSettings& appearance, AppSettings& settings) {
  settings.TopPanelBackground = appearance.TopPanelBackground;
  settings.TopPanelBackgroundColor = appearance.TopPanelBackgroundColor;
  settings.ViewBackground = appearance.ViewBackground;
  settings.ViewBackgroundColor = appearance.ViewBackgroundColor;
}

// dialogParent is also the QObject parent and so deletes this editor with itself. Errors go to a
// message box over it until SetErrorDisplay puts something else in its place.
AppearanceEditor::AppearanceEditor(QWidget* dialogParent, QString executableFolder)
    : QObject(dialogParent),
      dialogParent_(dialogParent),
      executableFolder_(std::move(executableFolder)),
      errorDisplay_([this](const QString& message) { ShowErrorBox(dialogParent_, message); }) {}

void AppearanceEditor::SetErrorDisplay(ErrorDisplay display) {
  errorDisplay_ = std::move(display);
}

QString AppearanceEditor::PictureFileFilter() {
  QStringList patterns;
  QStringList byFormat;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QString suffix = QString::fromLatin1(format).toLower();
    const QString pattern = QStringLiteral("*.") + suffix;
    // Formats that differ only in case give the same pattern once lowered and are listed once. For
    // jpg and png the filter becomes "すべて (*.jpg *.png);;JPG (*.jpg);;PNG (*.png)".
    if (patterns.contains(pattern))
      continue;
    patterns << pattern;
    byFormat << QStringLiteral("%1 (%2)").arg(suffix.toUpper(), pattern);
  }
  return tr("すべて (%1);;").arg(patterns.join(u' ')) + byFormat.join(u";;");
}

// The stored name is in CP932 while ResolvePictureName works on file system bytes, so the name is
// converted on the way in and the path on the way out.
QString AppearanceEditor::ResolvedPath(const std::string& storedName) const {
  const std::string folder = QFile::encodeName(executableFolder_).toStdString();
  const QString name = FromCp932(storedName);
  const std::string path = ResolvePictureName(QFile::encodeName(name).toStdString(), folder);
  return QFile::decodeName(QByteArray::fromStdString(path));
}

void AppearanceEditor::ReportPictureFault(const QString& path, const PictureFile& picture) {
  errorDisplay_(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), picture.Reason));
}

// On false an error has been shown and storedName is untouched, but image may already be filled,
// so callers must drop it.
bool AppearanceEditor::ReadPicture(const QString& path, QImage& image, std::string& storedName) {
  PictureFile picture = ReadPictureFile(path);
  if (picture.What != PictureFile::Fault::kNone) {
    ReportPictureFault(path, picture);
    return false;
  }
  image = std::move(picture.Image);
  const std::string stored = StoredPictureName(QFile::encodeName(path).toStdString(),
                                               QFile::encodeName(executableFolder_).toStdString());
  const auto name = ToCp932(QFile::decodeName(QByteArray::fromStdString(stored)));
  // A picture that was read well is still refused if its name has no CP932 form, since the
  // settings could not name it at the next start.
  if (!name) {
    errorDisplay_(tr("ファイル名 \"%1\" は設定ファイルに保存できません。")
                      .arg(QDir::toNativeSeparators(path)));
    return false;
  }
  storedName = *name;
  return true;
}

bool AppearanceEditor::LoadPanelPicture(const QString& path) {
  QImage image;
  std::string name;
  // On failure the panel keeps its present picture and settings_ its present name.
  if (!ReadPicture(path, image, name))
    return false;
  emit PanelPictureChanged(QPixmap::fromImage(image));
  settings_.TopPanelBackground = name;
  return true;
}

bool AppearanceEditor::LoadWatermark(const QString& path) {
  QImage image;
  std::string name;
  if (!ReadPicture(path, image, name))
    return false;
  emit WatermarkChanged(image);
  settings_.ViewBackground = name;
  return true;
}

void AppearanceEditor::Apply(const AppearanceSettings& settings) {
  // Replaced before the signals, because PanelColour, ListColour and the picture names below are
  // read from settings_.
  settings_ = settings;
  emit PanelColourChanged(PanelColour());
  emit ListColourChanged(ListColour());
  // Sent even when the picture cannot be read: the empty pixmap then clears the one shown before,
  // while settings_ keeps the stored name.
  emit PanelPictureChanged(QPixmap::fromImage(RememberedPicture(settings_.TopPanelBackground)));
  emit WatermarkChanged(RememberedPicture(settings_.ViewBackground));
}

QImage AppearanceEditor::RememberedPicture(const std::string& storedName) {
  if (storedName.empty())
    return {};
  const QString path = ResolvedPath(storedName);
  PictureFile picture = ReadPictureFile(path);
  // Only an unreadable picture is reported here, unlike in ReadPicture, which reports every fault
  // because the user has just picked the file.
  switch (picture.What) {
    case PictureFile::Fault::kNone:
      // A member of a local is not moved on return by itself, hence the explicit move.
      return std::move(picture.Image);
    case PictureFile::Fault::kUnreadable:
      ReportPictureFault(path, picture);
      return {};
    case PictureFile::Fault::kMissing:
    case PictureFile::Fault::kNotAFile:
    case PictureFile::Fault::kTooLarge:
      // Gone, or never a picture this program would take: passed over as a missing one is.
      return {};
  }
  return {};
}

void AppearanceEditor::Choose(TopPanelChoice choice) {
  switch (choice) {
    case TopPanelChoice::kLoadPanelPicture:
      return N1Click();
    case TopPanelChoice::kUnloadPanelPicture:
      return U1Click();
    case TopPanelChoice::kPanelColour:
      return N3Click();
    case TopPanelChoice::kLoadWatermark:
      return L1Click();
    case TopPanelChoice::kUnloadWatermark:
      return N5Click();
    case TopPanelChoice::kListColour:
      return D1Click();
  }
}

// Returns at once; load runs when a file is selected and not at all on cancel. Its result is
// dropped, as ReadPicture has already reported any failure. With this editor as the receiver, the
// connection ends when the editor is destroyed.
void AppearanceEditor::OpenPictureDialog(bool (AppearanceEditor::*load)(const QString&)) {
  auto* dialog = new QFileDialog(dialogParent_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(PictureFileFilter());
  connect(dialog, &QFileDialog::fileSelected, this,
          [this, load](const QString& path) { (this->*load)(path); });
  dialog->open();
}

void AppearanceEditor::OpenColourDialog(const QColor& initial,
                                        void (AppearanceEditor::*apply)(const QColor&)) {
  auto* dialog = new QColorDialog(initial, dialogParent_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Sent only when the user accepts a colour, so moving about in the dialog or cancelling changes
  // nothing.
  connect(dialog, &QColorDialog::colorSelected, this,
          [this, apply](const QColor& colour) { (this->*apply)(colour); });
  dialog->open();
}

void AppearanceEditor::N1Click() {
  OpenPictureDialog(&AppearanceEditor::LoadPanelPicture);
}

void AppearanceEditor::U1Click() {
  // A null pixmap stands for no picture, just as Apply sends for an empty name.
  emit PanelPictureChanged(QPixmap());
  settings_.TopPanelBackground.clear();
}

void AppearanceEditor::N3Click() {
  OpenColourDialog(PanelColour(), &AppearanceEditor::SetPanelColour);
}

void AppearanceEditor::L1Click() {
  OpenPictureDialog(&AppearanceEditor::LoadWatermark);
}

void AppearanceEditor::N5Click() {
  emit WatermarkChanged(QImage());
  settings_.ViewBackground.clear();
}

void AppearanceEditor::D1Click() {
  OpenColourDialog(ListColour(), &AppearanceEditor::SetListColour);
}

void AppearanceEditor::SetPanelColour(const QColor& colour) {
  settings_.TopPanelBackgroundColor = ValueFromColor(colour);
  // Announces the colour read back from the stored value, so the panel shows what the settings can
  // hold: transparency is lost. Red 255, green 128, blue 0 is stored as 0x000080FF.
  emit PanelColourChanged(PanelColour());
}

void AppearanceEditor::SetListColour(const QColor& colour) {
  settings_.ViewBackgroundColor = ValueFromColor(colour);
  emit ListColourChanged(ListColour());
}

QColor AppearanceEditor::PanelColour() const {
  // Worked out on each call, so a desktop colour follows the application's present palette:
  // 0xFF00000F, number 15, gives its Button colour.
  return ColorFromValue(settings_.TopPanelBackgroundColor, QGuiApplication::palette());
}

QColor AppearanceEditor::ListColour() const {
  return ColorFromValue(settings_.ViewBackgroundColor, QGuiApplication::palette());
}

}  // namespace velmora
