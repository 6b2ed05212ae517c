#pragma once

#include <QObject>

#include <string>
#include <vector>

#include "command_table/settings.h"

class QAbstractButton;
class QLineEdit;

namespace velmora {

class CoreSession;

// The main window's controls that hold a setting, each paired once with its field: the pairs
// put the settings into the controls at start, carry every change the user makes into the
// session at once, and give the controls' values back when the settings are saved.
class SettingsBindings final : public QObject {
  Q_OBJECT

 public:
  explicit SettingsBindings(CoreSession& session, QObject* parent = nullptr);

  // A check box or toggle button that holds a switch.
  void Bind(QAbstractButton* control, bool AppSettings::*field);
  // An edit that holds a text of code page 932; what code page 932 cannot hold is not taken.
  void Bind(QLineEdit* control, std::string AppSettings::*field);

  // The controls from `settings`.
  void Apply(const AppSettings& settings) const;
  // The controls' values into `settings`.
  void Collect(AppSettings& settings) const;

 private:
  struct Switch {
    QAbstractButton* Control;
    bool AppSettings::*Field;
  };
  struct Text {
    QLineEdit* Control;
    std::string AppSettings::*Field;
  };

  CoreSession& session_;
  std::vector<Switch> switches_;
  std::vector<Text> texts_;
};

}  // namespace velmora
