/*
 * Lets the user pair table rows with buttons read from a remote's file. choices_ holds the
 * decisions and lines_ the widgets, and one index means the same line in both. The constructor has
 * BuildLines fill the lines, then sizes the window from what they ask. A tick or a new button is
 * written to choices_ first, and the labels are then worked out again from it. OkClicked hands the
 * chosen lines out through StoreRequested, and StoreFinished must follow to enable OK again or
 * close the dialog.
 */
#include "ui/dialogs/remote_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ui/look/program_fonts.h"
#include "ui/text/language.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {

// In design pixels: TahomaFont turns 11 into 11 * 72 / 96 = 8.25 points.
constexpr double kFontPixels = 11;
// Of the screen's free area at most, however many lines there are.
constexpr double kLargestShare = 0.8;
// A line is two rows of the grid: the row's box and the button, then the reason below them.
constexpr int kGridRowsPerLine = 2;
// A button's name and most of its code show in the closed box; the open list shows all.
constexpr int kButtonBoxCharacters = 24;

// In a file of several remotes, a button is named with its remote's name, as "REMOTE/NAME".
QString ButtonText(const ImportedRemote& remote, const ImportedButton& button) {
  QString name = QString::fromStdString(button.Name);
  // With a remote named "TV", its own button stays "Power", while one that belongs to "AMP"
  // becomes "AMP/Power".
  if (!button.Remote.empty() && button.Remote != remote.Name)
    name = QString::fromStdString(button.Remote) + QLatin1Char('/') + name;
  if (button.Protocol.empty())
    return name;
  const QString protocol = QString::fromStdString(button.Protocol);
  // All texts go in with one arg call, so a percent sign in a button's name is not taken for a
  // marker. The result reads "Power (NEC)" without a code and "Power (NEC 10EF)" with one.
  return button.Code.empty() ? QStringLiteral("%1 (%2)").arg(name, protocol)
                             : QStringLiteral("%1 (%2 %3)")
                                   .arg(name, protocol, QString::fromStdString(button.Code));
}

}  // namespace

RemoteImportDialog::RemoteImportDialog(RemoteImportChoices choices, const QString& fileName,
                                       QWidget* parent)
    : QDialog(parent),
      choices_(std::move(choices)),
      shared_(new QLabel(this)),
      ok_(new QPushButton(tr("取り込む"), this)) {
  setObjectName(QStringLiteral("RemoteImportDialog"));
  setWindowTitle(tr("リモコンの取り込み"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFont(TahomaFont(kFontPixels));
  setSizeGripEnabled(true);

  const ImportedRemote& remote = choices_.Remote();
  auto* source =
      new QLabel(tr("%1 (%2、ボタン %3 個)")
                     .arg(fileName, QString::fromUtf8(RemoteFileFormatName(remote.Format)))
                     .arg(remote.Buttons.size()),
                 this);
  source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* note = new QLabel(tr("チェックした行に、選んだボタンの信号を学習します。学習済みの行は、"
                             "チェックを入れたときだけ上書きします。"),
                          this);
  note->setWordWrap(true);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  // Narrower than its lines, the window wraps the reasons rather than hiding them sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // BuildLines has to run before ShowSharedButtons, which walks lines_, and before the size is
  // worked out, which needs widestButtonText_.
  scroll->setWidget(BuildLines());
  scroll->setAccessibleName(tr("取り込むボタンの一覧"));

  shared_->setWordWrap(true);
  QPalette warning = shared_->palette();
  warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
  shared_->setPalette(warning);
  // Hides the label when no button is shared, so that sizeHint() below counts the warning's height
  // only when it shows.
  ShowSharedButtons();

  auto* buttons = new QDialogButtonBox(this);
  ok_->setDefault(true);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setText(tr("キャンセル"));
  // The button box's accepted signal is left unconnected, so a click on OK runs OkClicked alone
  // and does not close the dialog by itself.
  connect(ok_, &QPushButton::clicked, this, &RemoteImportDialog::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(note);
  layout->addWidget(scroll, 1);
  layout->addWidget(shared_);
  layout->addWidget(buttons);

  // As large as the lines ask, the buttons' whole texts shown, within the screen; the scroll
  // area takes what is left over.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The size hint of the lines counts only the closed width of the button boxes, so the part of
  // the widest text beyond it is added, with room for the vertical scroll bar and the frame.
  const QSize lines =
      scroll->widget()->sizeHint() +
      QSize(widestButtonText_ + scrollBar + 2 * scroll->frameWidth(), 2 * scroll->frameWidth());
  // A dialog with a parent is measured against the parent's screen, one without against the
  // primary screen.
  const QRect free =
      (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  const int chrome = sizeHint().height() - scroll->sizeHint().height();
  const int width = std::min(lines.width(), static_cast<int>(free.width() * kLargestShare));
  const int height =
      std::min(chrome + lines.height(), static_cast<int>(free.height() * kLargestShare));
  resize(width, height);
}

// Appends to lines_, so it may run only once. The widgets belong to the returned area, and lines_
// merely points at them. Grid row 0 holds the headers.
QWidget* RemoteImportDialog::BuildLines() {
  auto* area = new QWidget(this);
  auto* grid = new QGridLayout(area);
  const QStringList headers = {tr("行"), tr("ボタン")};
  for (int column = 0; column < headers.size(); ++column) {
    // The header is rich text, so its words are escaped; the accessible name below carries them
    // without the tags.
    auto* header =
        new QLabel(QStringLiteral("<b>%1</b>").arg(headers[column].toHtmlEscaped()), area);
    header->setAccessibleName(headers[column]);
    grid->addWidget(header, 0, column);
  }

  const ImportedRemote& remote = choices_.Remote();
  QStringList buttonTexts;
  // Kept in the order of remote.Buttons, so that an index in a box is also the button's index in
  // the file. Setting the current index and ButtonChanged both depend on this.
  for (const ImportedButton& button : remote.Buttons)
    buttonTexts << ButtonText(remote, button);
  // What a closed box leaves out of the widest text.
  const QFontMetrics metrics(font());
  // With an average character of 6 pixels the closed box is taken to show 24 * 6 = 144, so a text
  // 200 wide leaves 56 to add. The maximum starts from 0, so short texts never make the window
  // narrower.
  for (const QString& text : buttonTexts) {
    widestButtonText_ =
        std::max(widestButtonText_, metrics.horizontalAdvance(text) -
                                        metrics.averageCharWidth() * kButtonBoxCharacters);
  }

  for (std::size_t index = 0; index < choices_.Lines().size(); ++index) {
    const RemoteImportLine& line = choices_.Lines()[index];
    LineWidgets widgets;
    widgets.Box = new QCheckBox(LineText(line), area);
    widgets.Box->setChecked(line.Chosen);
    widgets.Buttons = new QComboBox(area);
    // The box's width follows the fixed character count instead of its longest item, so one long
    // name does not widen the column.
    widgets.Buttons->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    widgets.Buttons->setMinimumContentsLength(kButtonBoxCharacters);
    widgets.Buttons->addItems(buttonTexts);
    widgets.Buttons->setCurrentIndex(static_cast<int>(line.Button));
    widgets.Buttons->setEnabled(line.Chosen);
    // On Linux a box's name is its current text; the row it is for goes in the description.
    widgets.Buttons->setAccessibleName(tr("行 %1 のボタン").arg(line.Row));
    widgets.Buttons->setAccessibleDescription(widgets.Buttons->accessibleName());
    widgets.Why = new QLabel(WhyText(line), area);
    widgets.Why->setWordWrap(true);
    // Under the row's text, in the quieter colour of a note.
    widgets.Why->setIndent(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    QPalette quiet = widgets.Why->palette();
    quiet.setColor(QPalette::WindowText, quiet.color(QPalette::PlaceholderText));
    widgets.Why->setPalette(quiet);
    const int gridRow = static_cast<int>(index) * kGridRowsPerLine + 1;
    grid->addWidget(widgets.Box, gridRow, 0);
    grid->addWidget(widgets.Buttons, gridRow, 1);
    grid->addWidget(widgets.Why, gridRow + 1, 0, 1, 2);

    // Connected after the first tick and button are set, so filling in a line runs no handler
    // while lines_ still lacks its entry. The handlers capture the index, not a reference, because
    // lines_ moves its entries as it grows.
    connect(widgets.Box, &QCheckBox::toggled, this, [this, index](bool chosen) {
      choices_.SetChosen(index, chosen);
      lines_[index].Buttons->setEnabled(chosen);
      ShowSharedButtons();
    });
    connect(widgets.Buttons, &QComboBox::currentIndexChanged, this,
            [this, index](int button) { ButtonChanged(index, button); });
    lines_.push_back(widgets);
  }
  grid->setColumnStretch(1, 1);
  // The empty row after the last line takes the spare height, which keeps the lines together at
  // the top. With 5 lines in rows 1 to 10 that is row 11.
  grid->setRowStretch(static_cast<int>(lines_.size()) * kGridRowsPerLine + 1, 1);
  return area;
}

QString RemoteImportDialog::LineText(const RemoteImportLine& line) const {
  // The caption is filled in last, so a percent sign in it is not taken for a marker.
  QString text = tr("%1: %2").arg(line.Row).arg(FromCp932(line.Caption));
  if (!line.BeforeCommandCaption.empty())
    text += QStringLiteral(" — ") + FromCp932(line.BeforeCommandCaption);
  if (line.RowHasSignal)
    text += tr(" (学習済み)");
  return text;
}

QString RemoteImportDialog::ReasonText(const BindReason& why) const {
  const QString meaning = QString::fromStdString(
      CurrentLanguage() == Language::kEnglish ? why.Meaning : why.MeaningJapanese);
  QString row;
  // Each way of finding a row gives its own wording. A row found by its command is named by its
  // caption, or by a general phrase when the caption is empty.
  switch (why.How) {
    case BindRowFound::kByCommand:
      row = why.Caption.empty() ? tr("そのコマンドの行") : FromCp932(why.Caption);
      break;
    case BindRowFound::kByHotKey:
      row = tr("そのキーを押すホットキーの行");
      break;
    case BindRowFound::kByTunerNumber:
      row = tr("名前に %1 を含むチューナ").arg(why.Number);
      break;
    case BindRowFound::kByChannelNumber:
      row = tr("名前に %1 を含むチャンネル").arg(why.Number);
      break;
  }
  return tr("「%1」は%2: %3").arg(QString::fromStdString(why.ButtonName), meaning, row);
}

QString RemoteImportDialog::WhyText(const RemoteImportLine& line) const {
  // Compares the buttons instead of remembering a click, so going back to the proposed button by
  // hand brings its reason back.
  QString why = line.Button == line.ProposedButton ? ReasonText(line.Why) : tr("手で選んだボタン");
  // line.Button must be a valid index into the file's buttons, as it is not checked here. The lack
  // of a signal is told for a proposed button and a hand-picked one alike.
  const std::string& noSignal = choices_.Remote().Buttons[line.Button].NoSignal;
  if (!noSignal.empty())
    why += QLatin1Char('\n') +
           tr("このボタンからは信号が得られません: %1").arg(QString::fromStdString(noSignal));
  return why;
}

void RemoteImportDialog::ButtonChanged(std::size_t index, int button) {
  // A combo box reports -1 when it has no current item, which the cast below would turn into a
  // huge index.
  if (button < 0)
    return;
  // Stored first, because WhyText and ShowSharedButtons read the new button from choices_.
  choices_.SetButton(index, static_cast<std::size_t>(button));
  const RemoteImportLine& line = choices_.Lines()[index];
  lines_[index].Why->setText(WhyText(line));
  ShowSharedButtons();
}

// Works the whole list out again on each call, since a change in one line can begin or end the
// sharing of another. It names table rows, not line indexes.
void RemoteImportDialog::ShowSharedButtons() {
  QStringList shared;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (choices_.SharesButton(index))
      shared << QString::number(choices_.Lines()[index].Row);
  }
  shared_->setText(tr("同じボタンが複数の行に選ばれています (行 %1)。").arg(shared.join(tr("、"))));
  shared_->setVisible(!shared.isEmpty());
}

void RemoteImportDialog::OkClicked() {
  std::vector<RemoteImportChoice> chosen = choices_.Chosen();
  // With nothing ticked there is nothing to store, so the dialog closes as accepted and
  // StoreRequested is not sent.
  if (chosen.empty()) {
    accept();
    return;
  }
  // Disabled before the signal goes out: a directly connected receiver may call StoreFinished
  // before emit returns, and disabling afterwards would undo its enabling of OK.
  ok_->setEnabled(false);
  emit StoreRequested(chosen);
}

void RemoteImportDialog::StoreFinished(const std::vector<RemoteImportBlocks::Refusal>& refused) {
  ok_->setEnabled(true);
  if (refused.empty()) {
    accept();
    return;
  }
  QStringList names;
  for (const RemoteImportBlocks::Refusal& refusal : refused) {
    // A refusal carries the button's index in the file, not the line's index in the dialog; at()
    // throws if it is out of range.
    const ImportedButton& button = choices_.Remote().Buttons.at(refusal.Button);
    names << tr("%1 (%2 行目): %3")
                 .arg(QString::fromStdString(button.Name))
                 .arg(button.Line)
                 .arg(QString::fromStdString(refusal.Reason));
  }
  const QString told = tr("次のボタンからは信号が得られません。何も学習していません。");
  const QString asked = tr("外してからもう一度取り込んでください。");
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                              told + asked + QStringLiteral("\n\n") + names.join(QLatin1Char('\n')),
                              QMessageBox::Ok, this);
  // open() returns at once, so the box lives on the heap and deletes itself when closed. The ticks
  // and buttons behind it stay as they were.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace velmora
