#pragma once

#include <QMainWindow>

#include <functional>

#include "command_table/command_table.h"

class QSplitter;

namespace velmora {

class AboutBox;
class AccessOptionsDialog;
class AppearanceEditor;
class AutostartAction;
class CommandListControl;
class CommandListDelegate;
class CommandListView;
class CommandTableModel;
class CoreSession;
class DesktopCoreHost;
class LogWindow;
class PopupOptionsMenu;
class PopupWindow;
class QtSessionFrontEnd;
class ReceiverOptionsDialog;
class RemoteDataPanel;
class ScanControl;
class SettingsBindings;
class ShutdownSequence;
class SignalTools;
class StatusPanel;
class TimeChartWindow;
class TopPanel;
class TopPanelMenu;
class TrayIcon;

// The main window, "Velmora Remote", over a session the application has opened: it shows the
// command list, the remote data editor, the status area and the tray icon, passes on what
// the user does, and starts and shuts down in order: the settings have been read first, the
// receive thread starts last; a close stops reception and the worker (the closing window
// shows while a receive is still cut short), saves the settings and ends the program.
//
// It assembles the parts, each a class of its own: the command list with the remote data editor
// and the modes (CommandListControl), the signal tools (SignalTools), the scan (ScanControl),
// the status area and the tray (StatusPanel, TrayIcon), the settings the controls hold
// (SettingsBindings) and the orderly close (ShutdownSequence); what is left here is the
// window itself: its layout, its settings, the dialogs it opens and hiding to the tray.
class TForm1 final : public QMainWindow {
  Q_OBJECT

 public:
  struct Options {
    bool StartMinimised = false;  // "min"
    QString ExecutableFolder;     // where pictures named without a folder lie
    std::string SettingsFile;     // --settings as given, passed on to the start at login
  };

  TForm1(DesktopCoreHost& desktop, Options options);
  ~TForm1() override;

  CoreSession& Session() { return session_; }
  // Shows the window as the start asks: restored, or hidden in the tray with "min".
  void ShowAtStart();
  // An orderly close from outside (a signal, the desktop session ending).
  void RequestClose();
  // Brings the window back from the tray or from behind others.
  void ShowMainWindow();
  // Scans the recorder, as "コマンドスキャン" does once its question has been answered.
  void StartScan(bool reset);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Construction, by area.
  void BuildWindows();
  void BuildLayout();
  void ConnectShell();
  void ConnectActions();
  void ApplySettings();
  // Before the settings are saved at the close: what the windows hold goes into them.
  void CollectSettings();

  void ShowAbout();
  void ShowAccessOptions();
  void ShowReceiverOptions();
  void ShowTimeChart();
  void ToggleLogWindow();
  void ShowSampleMessage(std::function<void()> dismissed);
  void ShowError(const QString& message);

  Options options_;
  CoreSession& session_;
  QtSessionFrontEnd& frontEnd_;
  LogWindow* logWin_ = nullptr;
  PopupWindow* popup_ = nullptr;

  TopPanel* topPanel_ = nullptr;
  CommandListView* list_ = nullptr;
  CommandTableModel* model_ = nullptr;
  CommandListDelegate* delegate_ = nullptr;
  QSplitter* splitter_ = nullptr;
  RemoteDataPanel* bottomPanel_ = nullptr;
  AccessOptionsDialog* addressAdv_ = nullptr;
  AboutBox* about_ = nullptr;
  ReceiverOptionsDialog* receiverOptions_ = nullptr;
  TimeChartWindow* timeChart_ = nullptr;
  TrayIcon* tray_ = nullptr;
  PopupOptionsMenu* popupMenu_ = nullptr;
  TopPanelMenu* topPanelMenu_ = nullptr;
  AppearanceEditor* appearance_ = nullptr;
  AutostartAction* autostart_ = nullptr;
  StatusPanel* statusPanel_ = nullptr;
  SettingsBindings* bindings_ = nullptr;
  CommandListControl* listControl_ = nullptr;
  SignalTools* signalTools_ = nullptr;
  ScanControl* scan_ = nullptr;
  ShutdownSequence* shutdown_ = nullptr;
};

}  // namespace velmora
