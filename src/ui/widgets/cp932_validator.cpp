/*
 * Accepts a text exactly when ToCp932 can convert it.
 */
#include "ui/widgets/cp932_validator.h"

#include <QCoreApplication>

#include "ui/text/ui_text.h"

namespace velmora {

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  // Never Intermediate, so a line edit refuses the keystroke or paste at once.
  return ToCp932(input).has_value() ? Acceptable : Invalid;
}

QString Cp932RefusedMessage() {
  return QCoreApplication::translate("velmora::Cp932Validator",
                                     "Shift_JIS（CP932）にない文字は使えません。");
}

}  // namespace velmora
