/*
 * Offers the popup's font and five opacity steps as a context menu and passes each choice straight
 * to the PopupWindow. No choice is stored here: the check marks are worked out from the popup's
 * state when the submenu opens and again after a click. The constructor fills items_ from
 * kOpacities, keeping each action beside its value for that check.
 */
#include "ui/main_window/popup_options_menu.h"

#include <QFontDialog>

#include "ui/widgets/context_menu.h"
#include "ui/windows/popup_window.h"

namespace velmora {
namespace {

struct Opacity {
  const char* caption;
  int value;
};

// The percentages are opacities: 204 is 80 % of 255.
constexpr std::array<Opacity, 5> kOpacities{{
    {QT_TRANSLATE_NOOP("velmora::PopupOptionsMenu", "不透明"), 255},
    {"80%", 204},
    {"60%", 153},
    {"40%", 102},
    {"20%", 51},
}};

}  // namespace

PopupOptionsMenu::PopupOptionsMenu(PopupWindow& popup, QWidget* parent)
    : QMenu(parent), popup_(popup) {
  QAction* font = addAction(tr("ポップアップフォント(&F)..."));
  connect(font, &QAction::triggered, this, &PopupOptionsMenu::F1Click);
  transparencyMenu_ = addMenu(tr("透明度(&T)"));
  for (std::size_t i = 0; i < kOpacities.size(); ++i) {
    const int value = kOpacities[i].value;
    QAction* action = transparencyMenu_->addAction(tr(kOpacities[i].caption));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, value] { TM20Click(value); });
    items_[i] = {value, action};
  }
  connect(transparencyMenu_, &QMenu::aboutToShow, this, &PopupOptionsMenu::TMOpenClick);
}

void PopupOptionsMenu::AttachTo(QWidget* control) {
  AttachContextMenu(this, control);
}

void PopupOptionsMenu::F1Click() {
  // The dialog lists the fonts this system has: it starts on the one the message shows.
  QFont shown = popup_.MessageFont();
  // QFontInfo names the family really in use, so a family missing on this system gives way to its
  // substitute.
  shown.setFamilies({QFontInfo(shown).family()});
  auto* dialog = new QFontDialog(shown, parentWidget());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFontDialog::fontSelected, &popup_, &PopupWindow::SetMessageFont);
  dialog->open();
}

void PopupOptionsMenu::TMOpenClick() {
  for (const Item& item : items_) {
    item.action->setChecked(popup_.AlphaBlend() ? item.value == popup_.AlphaBlendValue()
                                                : item.value == 255);
  }
}

void PopupOptionsMenu::TM20Click(int value) {
  // 255 turns translucency off, 204 turns it on with that value. The click has already toggled the
  // checkable action, so the marks are set afresh; choosing the current item again would otherwise
  // uncheck it.
  popup_.SetTransparency(value < 255, value);
  TMOpenClick();
}

}  // namespace velmora
