#include "ui/program/command_line_switch.h"

namespace velmora {

bool HasSwitch(const QStringList& arguments, QStringView name) {
  for (const QString& argument : arguments) {
    if ((argument.startsWith(u'-') || argument.startsWith(u'/')) &&
        QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
