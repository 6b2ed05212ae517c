/*
 * Sets the caption, the editor and the zero clear button side by side without gaps, with spare
 * width going to the editor. The button acts straight on the editor, while the caption's double
 * click is left to others to connect.
 */
#include "ui/main_window/remote_data_panel.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "ui/look/program_fonts.h"
#include "ui/main_window/remote_data_caption.h"
#include "ui/main_window/remote_data_editor.h"
#include "ui/pictures/program_pictures.h"

namespace velmora {

namespace {

constexpr int kDesignHeight = 132;
constexpr int kZeroClearWidth = 98;
constexpr int kZeroClearIcon = 32;
constexpr double kFontPixels = 11;

}  // namespace

RemoteDataPanel::RemoteDataPanel(QWidget* parent)
    : QWidget(parent),
      caption_(new RemoteDataCaption(this)),
      editor_(new RemoteDataEditor(this)),
      zeroClear_(new QToolButton(this)) {
  zeroClear_->setText(tr("ゼロクリア"));
  zeroClear_->setIcon(ZeroClearImage());
  zeroClear_->setIconSize(QSize(kZeroClearIcon, kZeroClearIcon));
  zeroClear_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  zeroClear_->setFont(TahomaFont(kFontPixels));
  zeroClear_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  zeroClear_->setMinimumWidth(kZeroClearWidth);
  // Lets a click take the focus from the grid, so a pending edit is asked about before ZeroClear()
  // runs and returns the focus.
  zeroClear_->setFocusPolicy(Qt::StrongFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption_);
  layout->addWidget(editor_, 1);
  layout->addWidget(zeroClear_);
  connect(zeroClear_, &QToolButton::clicked, editor_, &RemoteDataEditor::ZeroClear);
}

QSize RemoteDataPanel::sizeHint() const {
  // The design's height is a lower bound: a larger font that needs 150 pixels gets 150.
  return {QWidget::sizeHint().width(), std::max(kDesignHeight, minimumSizeHint().height())};
}

}  // namespace velmora
