/*
 * Ties check boxes, toggle buttons and text edits to fields of the application settings through
 * member pointers, so one piece of code serves every field. Bind records a pair and connects its
 * change signal to the session; Apply and Collect walk the same pairs, so a control takes part
 * only once bound.
 */
#include "ui/main_window/settings_bindings.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "session/core_session.h"
#include "ui/text/ui_text.h"

namespace velmora {

SettingsBindings::SettingsBindings(CoreSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

void SettingsBindings::Bind(QAbstractButton* control, bool AppSettings::*field) {
  switches_.push_back({control, field});
  // Also fires when Apply changes the state, which writes the same value back to the session.
  connect(control, &QAbstractButton::toggled, this, [this, field](bool on) {
    session_.UpdateSettings([&](Settings& s) { s.App.*field = on; });
  });
}

void SettingsBindings::Bind(QLineEdit* control, std::string AppSettings::*field) {
  texts_.push_back({control, field});
  // Unlike textChanged, textEdited stays silent on setText, so Apply causes no write here.
  connect(control, &QLineEdit::textEdited, this, [this, field](const QString& text) {
    if (const auto bytes = ToCp932(text))
      session_.UpdateSettings([&](Settings& s) { s.App.*field = *bytes; });
  });
}

void SettingsBindings::Apply(const AppSettings& settings) const {
  for (const Switch& binding : switches_)
    binding.Control->setChecked(settings.*binding.Field);
  for (const Text& binding : texts_)
    binding.Control->setText(FromCp932(settings.*binding.Field));
}

void SettingsBindings::Collect(AppSettings& settings) const {
  for (const Switch& binding : switches_)
    settings.*binding.Field = binding.Control->isChecked();
  // A text that cannot be converted leaves the field as the caller passed it.
  for (const Text& binding : texts_) {
    if (const auto bytes = ToCp932(binding.Control->text()))
      settings.*binding.Field = *bytes;
  }
}

}  // namespace velmora
