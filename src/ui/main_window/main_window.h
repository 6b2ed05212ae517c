#pragma once

#include <QMainWindow>
#include <QTimer>

#include "command_table/command_table.h"
#include "session/learning_check.h"

class QSplitter;

namespace velmora {

class AppearanceEditor;
class AutostartAction;
class CommandListDelegate;
class CommandListMenu;
class CommandListView;
class CommandTableModel;
class DesktopFrontEnd;
class DesktopSession;
class PopupOptionsMenu;
class RemoteDataPanel;
class RemoteSession;
struct RemoteFileOutcome;
class AccessOptionsDialog;
class ClosingWindow;
class AboutBox;
class TimeChartWindow;
class LogWindow;
class PopupWindow;
class ReceiverOptionsDialog;
class SettingsBindings;
class StatusPanel;
class TopPanel;
class TopPanelMenu;
class TrayIcon;

// The main window, "Velmora Remote", over a session the application has opened: it shows the
// command list, the remote data editor, the status area and the tray icon, passes on what
// the user does, and starts and shuts down in order: the settings have been read first, the
// receive thread starts last; a close stops reception and the worker (the closing window
// shows while a receive is still cut short), saves the settings and ends the program.
//
// Its work is split over files by area: the shell (this one and main_window_shell.cpp), the
// command list and the remote data editor (main_window_list.cpp), the dialogs and commands
// (main_window_actions.cpp), the list's signal tools (main_window_signal_tools.cpp) and the
// import of a remote's file (main_window_import.cpp).
class TForm1 final : public QMainWindow {
  Q_OBJECT

 public:
  struct Options {
    bool StartMinimised = false;  // "min"
    QString ExecutableFolder;     // where pictures named without a folder lie
    std::string SettingsFile;     // --settings as given, passed on to the start at login
  };

  TForm1(DesktopSession& desktop, Options options);
  ~TForm1() override;

  RemoteSession& Session() { return session_; }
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
  void ConnectList();
  void ConnectActions();
  void ApplySettings();
  void CollectSettings();

  // Shell.
  void ShowAbout();
  void PollShutdown();
  void FinishShutdown();
  void EndProgram();

  // List and editor.
  void ListView1SelectItem(int row);
  void ShowLearned(const CommandPtr& record);
  void ShowFindResult(const QString& message);
  void StoreEditedData(const CommandPtr& record, const RemoteDataBlock& bytes);
  void RunRow(int row);

  // Signal tools.
  void ConnectSignalTools();
  void ShowLearningCheck(const CommandPtr& record, const LearningCheck& check);
  void SendRow(int row);
  // Asks for a recording of the remote and learns its first press into the row.
  void LearnRowFromCapture(int row);
  // Asks for a remote's file and shows its buttons proposed for rows (main_window_import.cpp).
  void ImportRemote();
  void ShowImportPreview(const QString& file, const RemoteFileOutcome& outcome);

  // Actions.
  void ScanClicked();
  void ShowAccessOptions();
  void ShowReceiverOptions();
  void ShowTimeChart();
  void ToggleLogWindow();
  void ShowSampleMessage(std::function<void()> dismissed);
  void ShowError(const QString& message);

  Options options_;
  RemoteSession& session_;
  DesktopFrontEnd& frontEnd_;
  LogWindow* logWin_ = nullptr;
  PopupWindow* popup_ = nullptr;

  TopPanel* topPanel_ = nullptr;
  CommandListView* list_ = nullptr;
  CommandTableModel* model_ = nullptr;
  CommandListDelegate* delegate_ = nullptr;
  CommandListMenu* listMenu_ = nullptr;
  QSplitter* splitter_ = nullptr;
  RemoteDataPanel* bottomPanel_ = nullptr;
  AccessOptionsDialog* addressAdv_ = nullptr;
  AboutBox* about_ = nullptr;
  ReceiverOptionsDialog* receiverOptions_ = nullptr;
  TimeChartWindow* timeChart_ = nullptr;
  ClosingWindow* closingDlg_ = nullptr;
  TrayIcon* tray_ = nullptr;
  PopupOptionsMenu* popupMenu_ = nullptr;
  TopPanelMenu* topPanelMenu_ = nullptr;
  AppearanceEditor* appearance_ = nullptr;
  AutostartAction* autostart_ = nullptr;
  StatusPanel* statusPanel_ = nullptr;
  SettingsBindings* bindings_ = nullptr;

  CommandPtr editedCommand_;
  QTimer shutdownPoll_;
  bool shuttingDown_ = false;
  bool closeAccepted_ = false;
};

}  // namespace velmora
