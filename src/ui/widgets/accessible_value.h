#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace velmora {

// Lamps, animations and the like show a state that no text of theirs says. This gives such a
// widget an accessible role and a value text ("learning ready", "running") that screen readers
// and outside tests read; the value is also the widget's accessible description, which every
// bridge passes on.
void SetAccessibleValue(QWidget* widget, QAccessible::Role role, const QString& value);

// The value text set above, or an empty text.
QString AccessibleValue(const QWidget* widget);

}  // namespace velmora
