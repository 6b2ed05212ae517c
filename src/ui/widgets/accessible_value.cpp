/*
 * Keeps a widget's role and value text as dynamic properties and serves them through an
 * accessibility factory. The factory answers only for widgets that carry the role property; the
 * interface it makes reads the value anew on each query, so a later change needs no new interface.
 */
#include "ui/widgets/accessible_value.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace velmora {

namespace {

constexpr char kValueProperty[] = "velmoraAccessibleValue";
constexpr char kRoleProperty[] = "velmoraAccessibleRole";

class ValueAccessible : public QAccessibleWidget {
 public:
  ValueAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      return AccessibleValue(widget());
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* ValueAccessibleFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
  const QVariant role = object->property(kRoleProperty);
  if (!role.isValid()) {
    // Null leaves the object to Qt's other factories.
    return nullptr;
  }
  return new ValueAccessible(static_cast<QWidget*>(object),
                             static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleValue(QWidget* widget, QAccessible::Role role, const QString& value) {
  // A static local, so the factory is installed once, at the first call.
  static const bool installed = [] {
    QAccessible::installFactory(ValueAccessibleFactory);
    return true;
  }();
  (void)installed;
  // The role has to be set before the query below, as the factory recognises the widget by it.
  widget->setProperty(kRoleProperty, static_cast<int>(role));
  widget->setProperty(kValueProperty, value);
  // Setting a widget's name during its construction already makes Qt create and keep its
  // plain interface; give it up for one that has the value.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
      iface != nullptr && dynamic_cast<ValueAccessible*>(iface) == nullptr) {
    // The next query finds no kept interface and goes through the factory.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
  widget->setAccessibleDescription(value);
}

QString AccessibleValue(const QWidget* widget) {
  return widget->property(kValueProperty).toString();
}

}  // namespace velmora
