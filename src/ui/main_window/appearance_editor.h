#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <string>

#include "command_table/settings.h"
#include "ui/main_window/top_panel_menu.h"
#include "ui/widgets/error_box.h"

class QWidget;

namespace velmora {

struct PictureFile;

// The decoration of the main window as the settings hold it. Names are code page 932.
struct AppearanceSettings {
  std::string TopPanelBackground;
  std::int32_t TopPanelBackgroundColor = static_cast<std::int32_t>(0xFF00000FU);
  std::string ViewBackground;
  std::int32_t ViewBackgroundColor = 0x00FFFFFF;
};

AppearanceSettings AppearanceOf(const AppSettings& settings);
void StoreAppearance(const AppearanceSettings& appearance, AppSettings& settings);

// The main window's decoration: the top panel's picture and colour and the command list's
// watermark and colour. It keeps their settings, runs the dialogs of the top panel's menu
// (without waiting on them) and reports what the windows are to show through its signals.
class AppearanceEditor : public QObject {
  Q_OBJECT

 public:
  // `dialogParent`: the window the dialogs and error boxes belong to. `executableFolder`:
  // where pictures stored by a bare name lie.
  AppearanceEditor(QWidget* dialogParent, QString executableFolder);

  void SetErrorDisplay(ErrorDisplay display);

  // At start: the colours, then the panel's picture and the watermark where their files
  // still exist. A picture that is gone, is no regular file (a pipe, a device, a folder) or
  // is too large is skipped without a word and keeps its setting; one that cannot be decoded
  // is reported.
  void Apply(const AppearanceSettings& settings);
  const AppearanceSettings& Settings() const { return settings_; }

  // A choice of the top panel's menu.
  void Choose(TopPanelChoice choice);
  void N1Click();  // the open-picture dialog for the panel's picture
  void U1Click();  // the panel's picture removed
  void N3Click();  // the colour dialog for the panel
  void L1Click();  // the open-picture dialog for the watermark
  void N5Click();  // the watermark removed
  void D1Click();  // the colour dialog for the list

  // What a dialog's OK leads to. A picture that cannot be read (no regular file, too large,
  // not decodable), or whose name the settings file cannot hold, is reported and changes
  // nothing.
  bool LoadPanelPicture(const QString& path);
  bool LoadWatermark(const QString& path);
  void SetPanelColour(const QColor& colour);
  void SetListColour(const QColor& colour);
  QColor PanelColour() const;
  QColor ListColour() const;

  // The open-picture dialog's filter: every format this system's image readers know.
  static QString PictureFileFilter();

 signals:
  void PanelColourChanged(const QColor& colour);
  // A null pixmap: no picture, the picture control hidden.
  void PanelPictureChanged(const QPixmap& picture);
  void ListColourChanged(const QColor& colour);
  // A null image: no watermark.
  void WatermarkChanged(const QImage& watermark);

 private:
  // The picture at `path` and the name to store it under, or nothing after reporting why.
  bool ReadPicture(const QString& path, QImage& image, std::string& storedName);
  void ReportPictureFault(const QString& path, const PictureFile& picture);
  void OpenPictureDialog(bool (AppearanceEditor::*load)(const QString&));
  void OpenColourDialog(const QColor& initial, void (AppearanceEditor::*apply)(const QColor&));
  QString ResolvedPath(const std::string& storedName) const;
  // The picture a setting names, or none when there is none or its file is gone.
  QImage RememberedPicture(const std::string& storedName);

  QWidget* dialogParent_;
  QString executableFolder_;
  ErrorDisplay errorDisplay_;
  AppearanceSettings settings_;
};

}  // namespace velmora
