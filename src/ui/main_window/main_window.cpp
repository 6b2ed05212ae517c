/*
 * Builds the main window around the session it is handed, and links the session's reports and
 * settings to the widgets. The constructor makes the helper windows, then the layout, then the
 * controllers that work on both, connects them, fills in the stored settings and starts reception
 * last. While the window runs, session reports arrive as front end signals, and slow device or
 * network tests go to the session's worker. Closing takes two passes: the first starts the
 * shutdown sequence, whose callback detaches the model and collects the settings, and a later one
 * is accepted.
 */
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "common/core_texts.h"
#include "platform/lirc/ir_device_list.h"
#include "session/core_session.h"
#include "ui/dialogs/access_options_dialog.h"
#include "ui/dialogs/receive_options.h"
#include "ui/dialogs/receiver_options_dialog.h"
#include "ui/look/design_metrics.h"
#include "ui/look/window_placement.h"
#include "ui/main_window/appearance_editor.h"
#include "ui/main_window/autostart_action.h"
#include "ui/main_window/command_list_control.h"
#include "ui/main_window/command_list_delegate.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"
#include "ui/main_window/desktop_core_host.h"
#include "ui/main_window/popup_options_menu.h"
#include "ui/main_window/qt_session_front_end.h"
#include "ui/main_window/remote_data_caption.h"
#include "ui/main_window/remote_data_panel.h"
#include "ui/main_window/scan_control.h"
#include "ui/main_window/settings_bindings.h"
#include "ui/main_window/shutdown_sequence.h"
#include "ui/main_window/signal_tools.h"
#include "ui/main_window/status_panel.h"
#include "ui/main_window/top_panel.h"
#include "ui/main_window/top_panel_menu.h"
#include "ui/main_window/tray_icon.h"
#include "ui/pictures/program_pictures.h"
#include "ui/program/first_paint_exit.h"
#include "ui/text/core_message.h"
#include "ui/text/qt_virtual_key.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/error_box.h"
#include "ui/windows/about_box.h"
#include "ui/windows/log_window.h"
#include "ui/windows/popup_window.h"
#include "ui/windows/time_chart_window.h"

namespace velmora {

namespace {

// Design sizes at 96 dpi.
constexpr QSize kDesignClientSize(642, 548);
// Height of the lower panel when the settings hold none.
constexpr int kDesignBottomPanel = 132;

// The decorative strip at the window's left.
class LeftStrip final : public QWidget {
 public:
  explicit LeftStrip(QWidget* parent) : QWidget(parent) {
    setFixedWidth(DesignPx(this, kLeftStripWidth));
    setAccessibleName(QStringLiteral("Velmora Remote"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintLeftStrip(painter, rect());
  }
};

}  // namespace

TForm1::TForm1(DesktopCoreHost& desktop, Options options)
    : options_(std::move(options)), session_(desktop.Session()), frontEnd_(desktop.FrontEnd()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Velmora Remote"));
  setWindowIcon(ApplicationIcon());
  // A child of this window, so Qt deletes it; the popup below has no parent and is deleted in the
  // destructor.
  logWin_ = new LogWindow(this);
  popup_ = new PopupWindow();
  // What the session reports goes to the log window and the popup from the start.
  frontEnd_.SetLoggingEnabled(logWin_->LoggingEnabled());
  // The front end is given the current choice above and follows each later change through this
  // connection, so it knows from the outset whether log lines are wanted.
  connect(logWin_, &LogWindow::LoggingEnabledChanged, &frontEnd_,
          &QtSessionFrontEnd::SetLoggingEnabled);
  connect(&frontEnd_, &QtSessionFrontEnd::LogLine, logWin_, &LogWindow::AppendLogLine);
  connect(&frontEnd_, &QtSessionFrontEnd::PopupMessage, popup_, &PopupWindow::ShowPopupMessage);
  connect(&frontEnd_, &QtSessionFrontEnd::PopupProgress, popup_, &PopupWindow::ShowPopupProgress);

  // The order matters: BuildLayout() attaches the menus and uses the tray icon made by
  // BuildWindows(), and the controllers after it take references to the list, the model and the
  // panels.
  BuildWindows();
  BuildLayout();
  listControl_ =
      new CommandListControl(session_, frontEnd_, *list_, *model_, *bottomPanel_->Editor(), *this);
  signalTools_ = new SignalTools(session_, frontEnd_, *list_, *model_, *popup_, *this);
  scan_ = new ScanControl(session_, *topPanel_, *this);
  // The callback detaches the model first, so the list no longer reads the table, and then stores
  // the settings while the controls still hold them.
  shutdown_ = new ShutdownSequence(session_, *this, [this] {
    // Nothing reads the records any more.
    model_->Detach();
    CollectSettings();
    popup_->hide();
  });
  ConnectShell();
  ConnectActions();
  // Comes after the connections, so that signals the controls send while being filled reach their
  // handlers.
  ApplySettings();
  // The last step of the creation: reception starts.
  session_.Reception().Start();
}

TForm1::~TForm1() {
  // The popup was made without a parent, so no other object deletes it.
  delete popup_;
}

void TForm1::BuildWindows() {
  addressAdv_ = new AccessOptionsDialog(this);
  about_ = new AboutBox(this);
  receiverOptions_ = new ReceiverOptionsDialog(this);
  timeChart_ = new TimeChartWindow(this);
  tray_ = new TrayIcon(this);
  popupMenu_ = new PopupOptionsMenu(*popup_, this);
  topPanelMenu_ = new TopPanelMenu(this);
  appearance_ = new AppearanceEditor(this, options_.ExecutableFolder);
  // The editor reports its failures through this callback, and so does the autostart action below;
  // both end in the same error box over this window.
  appearance_->SetErrorDisplay([this](const QString& message) { ShowError(message); });
  autostart_ = new AutostartAction(
      AutostartEntry(AutostartProgram(QCoreApplication::applicationFilePath().toStdString(),
                                      qEnvironmentVariable("PATH").toStdString()),
                     options_.SettingsFile),
      this);
  autostart_->SetErrorDisplay([this](const QString& message) { ShowError(message); });
  // The same autostart object is added to the top panel's menu in BuildLayout(), once that menu
  // has its other entries.
  autostart_->AddTo(tray_->Menu(), tray_->ExitAction());
}

void TForm1::BuildLayout() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  // No margins or gaps, so that the top panel and the left strip reach the window's edges.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  topPanel_ = new TopPanel(central);
  column->addWidget(topPanel_);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(new LeftStrip(central));
  splitter_ = new QSplitter(Qt::Vertical, central);
  // Neither part can be dragged shut, so the list and the data panel both stay reachable.
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(DesignPx(this, 3));
  list_ = new CommandListView(splitter_);
  model_ = new CommandTableModel(session_.Rows(), session_.Edits(), this);
  // Supplies the text stored with a shortcut. A key name that code page 932 cannot hold is stored
  // as an empty text, while setData() still stores the key's number.
  model_->HotKeyText = [](int hotKey) {
    return ToCp932(HotKeyDisplayText(hotKey)).value_or(std::string());
  };
  delegate_ = new CommandListDelegate(this);
  list_->setItemDelegate(delegate_);
  list_->setModel(model_);
  list_->setIconSize(QSize(32, 16));
  bottomPanel_ = new RemoteDataPanel(splitter_);
  // The order fixes the indexes: the list is 0 and the data panel is 1, as the stretch factors
  // here and the sizes in ApplySettings() assume.
  splitter_->addWidget(list_);
  splitter_->addWidget(bottomPanel_);
  // Extra height goes to the list when the window grows; the data panel keeps its own.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  body->addWidget(splitter_, 1);
  column->addLayout(body, 1);
  setCentralWidget(central);

  popupMenu_->AttachTo(topPanel_->ShowPopupBox());
  topPanelMenu_->AttachTo(topPanel_);
  topPanelMenu_->addSeparator();
  autostart_->AddTo(topPanelMenu_);

  // Needs the top panel and the tray icon, since it shows the status on both.
  statusPanel_ = new StatusPanel(session_, *topPanel_, *tray_, this);
  bindings_ = new SettingsBindings(session_, this);
  // Each line pairs a control with one member of the settings. ApplySettings() fills the controls
  // from these pairs and CollectSettings() reads them back, so a setting bound here needs no code
  // in either.
  bindings_->Bind(topPanel_->AddressEdit(), &AppSettings::ControlAddress);
  bindings_->Bind(topPanel_->ReceptionButton(), &AppSettings::EnableReceive);
  bindings_->Bind(topPanel_->ResetCommandsBox(), &AppSettings::ResetCommands);
  bindings_->Bind(topPanel_->ExclusiveModeBox(), &AppSettings::ExclusiveMode);
  bindings_->Bind(topPanel_->TunerShareBox(), &AppSettings::TunerShare);
  bindings_->Bind(topPanel_->ShowPopupBox(), &AppSettings::ShowPopup);
}

void TForm1::ApplySettings() {
  // Must stay in scope for the whole method, because app refers into the object it points to.
  const auto settings = session_.CurrentSettings();
  const AppSettings& app = settings->App;
  bindings_->Apply(app);
  popup_->SetShowPopup(app.ShowPopup);
  addressAdv_->SetCredentials(app.AccessID, app.AccessPassword);
  popup_->SetTransparency(settings->Popup.AlphaBlend, settings->Popup.AlphaBlendValue);
  if (settings->HasPopupSection)
    popup_->ApplyFontSettings(settings->Popup);
  popupMenu_->TMOpenClick();
  appearance_->Apply(AppearanceOf(app));

  // Size and place: as stored when stored, else the design size, wide enough for every
  // column of the list, centred on the screen; within the screens either way.
  const QSize design(std::max(DesignPx(this, kDesignClientSize.width()), sizeHint().width()),
                     DesignPx(this, kDesignClientSize.height()));
  // A stored size counts only when width and height are both above zero: 800 by 0 falls back to
  // the design size. The width of that design size is raised to the window's size hint if the hint
  // is larger.
  RestoreWindowGeometry(this,
                        app.Window_Width > 0 && app.Window_Height > 0
                            ? QSize(app.Window_Width, app.Window_Height)
                            : design,
                        app.Window_Top > 0 && app.Window_Left > 0
                            ? std::optional<QPoint>(QPoint(app.Window_Left, app.Window_Top))
                            : std::nullopt);
  // Zero means that no height is stored; the design height is then scaled to the screen.
  const int bottom =
      app.BottomPanel_Height > 0 ? app.BottomPanel_Height : DesignPx(this, kDesignBottomPanel);
  // The list gets what the panel leaves: 548 high with a panel of 132 gives 416. The lower bound
  // of 1 covers a stored panel taller than the window, and QSplitter spreads any difference from
  // its real height over both parts.
  splitter_->setSizes({std::max(1, height() - bottom), bottom});
}

void TForm1::CollectSettings() {
  // Everything is written within one update of the session's settings. The method reads only
  // widgets, so it can run after the model has been detached, but it must run before the widgets
  // are destroyed.
  session_.UpdateSettings([this](Settings& s) {
    bindings_->Collect(s.App);
    StoreAppearance(appearance_->Settings(), s.App);
    // The size is the client area's and the position the frame's, as resize() and move()
    // take them at the next start; a client position would move the window down by its title
    // bar at every start.
    const StoredGeometry stored = GeometryToStore(this);
    s.App.Window_Width = stored.Width;
    s.App.Window_Height = stored.Height;
    s.App.Window_Top = stored.Top;
    s.App.Window_Left = stored.Left;
    s.App.BottomPanel_Height = bottomPanel_->height();
    s.App.AccessID = addressAdv_->AccessID();
    s.App.AccessPassword = addressAdv_->AccessPassword();
    popup_->StoreSettings(s.Popup);
  });
}

void TForm1::StartScan(bool reset) {
  scan_->Start(reset);
}

void TForm1::ConnectShell() {
  connect(&frontEnd_, &QtSessionFrontEnd::StatusModelChanged, statusPanel_, &StatusPanel::Show);

  connect(tray_, &TrayIcon::ShowMainWindowRequested, this, &TForm1::ShowMainWindow);
  connect(tray_, &TrayIcon::AboutRequested, this, &TForm1::ShowAbout);
  connect(tray_, &TrayIcon::ExitRequested, this, &TForm1::RequestClose);
  // The signal above tells only of later changes, so the state in force now is shown once by hand.
  statusPanel_->Show();
}

void TForm1::ShowAtStart() {
  // Arranged before show(), because the first paint of the list can follow from it.
  if (!qEnvironmentVariableIsEmpty(kExitAfterFirstPaintVariable))
    ExitAfterFirstPaint(*list_);
  if (!options_.StartMinimised) {
    show();
    return;
  }
  // "min": only the tray icon shows. Without a tray host the window would be lost, so it
  // starts minimised instead.
  if (!TrayIcon::Available())
    showMinimized();
}

void TForm1::ShowMainWindow() {
  // Brings the window back whether it was hidden in the tray or minimised; raising and activating
  // then put it in front and ask for the focus.
  showNormal();
  raise();
  activateWindow();
}

void TForm1::ShowAbout() {
  // open() returns at once, so the window's events and the session's reports go on being handled
  // while the box is up.
  about_->open();
}

void TForm1::changeEvent(QEvent* event) {
  // The same event also arrives when the window is restored, hence the test for the minimised
  // state. The hide is queued so that it runs after this change has been fully delivered, not in
  // the middle of it.
  QMainWindow::changeEvent(event);
  // Minimised, the window goes to the tray, when there is one to bring it back from.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon::Available())
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TForm1::RequestClose() {
  // Goes through closeEvent(), so leaving from the tray shuts down in the same order as closing
  // the window.
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // True once the shutdown sequence has agreed to the close; until then a close request is turned
  // down and the sequence is begun instead.
  if (shutdown_->Accepted()) {
    event->accept();
    return;
  }
  // The close always goes ahead; it waits, taking hand-overs, for reception to end.
  event->ignore();
  shutdown_->Begin();
}

void TForm1::ConnectActions() {
  // The controls hold settings (the bindings carry every change into the session); some
  // act at once as well.
  connect(topPanel_->ShowPopupBox(), &QCheckBox::toggled, popup_, &PopupWindow::SetShowPopup);
  // The binding only records the button in the settings; this makes reception itself follow it.
  connect(topPanel_->ReceptionButton(), &QPushButton::toggled, this,
          [this](bool down) { session_.Reception().SetButton(down); });

  connect(topPanel_->AddressOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowAccessOptions);
  connect(topPanel_->ReceiverOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowReceiverOptions);
  connect(topPanel_, &TopPanel::DoubleClicked, this, &TForm1::ToggleLogWindow);
  connect(bottomPanel_->Caption(), &RemoteDataCaption::DoubleClicked, this, &TForm1::ShowTimeChart);

  // Access options: what is typed is in force at once; the test runs on the worker.
  connect(addressAdv_, &AccessOptionsDialog::CredentialsEdited, this, [this] {
    // Both fields are written together, so whichever was edited, the stored pair is the one in the
    // dialog.
    session_.UpdateSettings([this](Settings& s) {
      s.App.AccessID = addressAdv_->AccessID();
      s.App.AccessPassword = addressAdv_->AccessPassword();
    });
  });
  connect(addressAdv_, &AccessOptionsDialog::ConnectionTestRequested, this,
          [this](const std::string& url) {
            // The first function does the slow work and gets its own copy of the address, since
            // the signal's reference does not last that long. The second takes the outcome to the
            // dialog, which Qt allows only on the GUI thread.
            session_.RunOnWorker<ConnectionOutcome>(
                [this, url] { return session_.Recorder().TestConnection(url); },
                [this](ConnectionOutcome outcome) {
                  addressAdv_->ConnectionTestFinished(outcome.Reachable);
                });
          });

  // Receiver options.
  receiverOptions_->SetErrorDisplay([this](const QString& message) { ShowError(message); });
  receiverOptions_->SetDeviceLister([] { return ListIrDevicePaths(); });
  connect(receiverOptions_, &ReceiverOptionsDialog::OptionsAccepted, this,
          [this](const ReceiveOptions& options) {
            session_.UpdateSettings([&](Settings& s) { StoreReceiveOptions(options, s.App); });
          });
  // Answers for the port and device now chosen in the dialog, not for the stored ones, so the LED
  // test can be offered before the options are accepted.
  receiverOptions_->SetLedTestAvailability([this](int comPort, const std::string& serialDevice) {
    return session_.Devices()
        .DeviceCapabilities(session_.Devices().ChosenDevice(comPort, serialDevice))
        .CanFlashLed;
  });
  connect(receiverOptions_, &ReceiverOptionsDialog::LedFlashRequested, this,
          [this](int comPort, const std::string& serialDevice) {
            // Resolved before the work is handed over and copied into it, so a later choice in the
            // dialog does not change which device flashes.
            const IrDeviceChoice device = session_.Devices().ChosenDevice(comPort, serialDevice);
            session_.RunOnWorker<LedFlashOutcome>(
                [this, device] { return session_.Devices().FlashLed(device); },
                [this](LedFlashOutcome outcome) {
                  receiverOptions_->LedFlashFinished(CoreMessage(outcome.Error));
                });
          });

  // Appearance.
  connect(topPanelMenu_, &TopPanelMenu::Chosen, appearance_, &AppearanceEditor::Choose);
  connect(appearance_, &AppearanceEditor::PanelColourChanged, topPanel_, &TopPanel::SetColour);
  connect(appearance_, &AppearanceEditor::PanelPictureChanged, topPanel_, &TopPanel::SetPicture);
  connect(appearance_, &AppearanceEditor::ListColourChanged, list_,
          &CommandListView::SetBackgroundColor);
  connect(appearance_, &AppearanceEditor::WatermarkChanged, list_, &CommandListView::SetWatermark);

  connect(&frontEnd_, &QtSessionFrontEnd::SampleMessageRequested, this, &TForm1::ShowSampleMessage);
}

void TForm1::ShowError(const QString& message) {
  ShowErrorBox(this, message);
}

void TForm1::ShowAccessOptions() {
  // The dialog works with code page 932 text; an address that does not fit it is passed on as
  // empty.
  addressAdv_->SetAddress(ToCp932(topPanel_->AddressEdit()->text()).value_or(std::string()));
  addressAdv_->open();
}

void TForm1::ShowReceiverOptions() {
  // The LED test and the port number only while reception does not hold the port.
  receiverOptions_->Open(ReceiveOptionsOf(session_.CurrentSettings()->App),
                         session_.Reception().PortOpen());
}

void TForm1::ShowTimeChart() {
  // Null when no command is being edited; the double click then does nothing, not even the flash.
  const CommandPtr& edited = listControl_->EditedCommand();
  if (!edited)
    return;
  bottomPanel_->Caption()->Flash();
  // The command is looked up in the table again. If it is no longer found, the caption has flashed
  // but no chart opens.
  if (const auto record = session_.Rows().CopyOf(edited))
    timeChart_->ShowChart(record->RemoteData);
}

void TForm1::ToggleLogWindow() {
  // One gesture both opens and closes the log: a double click on the top panel hides it if it
  // shows, and otherwise brings it up centred on this window.
  if (logWin_->isVisible())
    logWin_->close();
  else
    logWin_->ShowCentredOn(this);
}

void TForm1::ShowSampleMessage(std::function<void()> dismissed) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Sample"),
                              CoreMessage(kTextSampleMessage), QMessageBox::Ok, this);
  // The box outlives this method, as open() does not wait, so it frees itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // finished comes however the box is closed, by its button or by Escape, so the session always
  // learns of it. The callback is copied into the connection because the parameter is gone by
  // then.
  connect(box, &QMessageBox::finished, this, [dismissed] { dismissed(); });
  box->open();
}

}  // namespace velmora
