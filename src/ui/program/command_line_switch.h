#pragma once

#include <QStringList>
#include <QStringView>

namespace velmora {

// Whether `arguments` (the program's, without its own name) hold the switch `name`: one
// argument that is "-" or "/" followed by the name, in any letter case ("-min", "/MIN").
bool HasSwitch(const QStringList& arguments, QStringView name);

}  // namespace velmora
