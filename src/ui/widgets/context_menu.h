#pragma once

class QMenu;
class QWidget;

namespace velmora {

// Opens `menu` where `control` asks for its context menu (right button, menu key).
void AttachContextMenu(QMenu* menu, QWidget* control);

}  // namespace velmora
