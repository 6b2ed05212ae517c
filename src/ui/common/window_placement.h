#pragma once

class QWidget;

namespace velmora {

// Moves `window` so that its frame is centred on `owner`'s frame.
void CentreOnWindow(QWidget* window, const QWidget* owner);
// Moves `window` so that its frame is centred on the work area of the screen it is on.
void CentreOnScreen(QWidget* window);

}  // namespace velmora
