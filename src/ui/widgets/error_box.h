#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velmora {

// How a window reports an error to the user. Windows take one of these so that tests can
// collect the messages instead of showing boxes.
using ErrorDisplay = std::function<void(const QString& message)>;

// The application's error box: the program's name as caption, the error icon and OK, over
// `parent`. It returns at once; the box closes itself when dismissed.
void ShowErrorBox(QWidget* parent, const QString& message);

}  // namespace velmora
