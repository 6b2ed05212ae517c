#pragma once

#include <QValidator>

namespace velmora {

// Refuses input that code page 932 cannot hold, so that what the user types is stored as typed
// and never as "?". Characters Linux input methods type where Windows has a sibling (WAVE DASH
// for FULLWIDTH TILDE) are accepted; ToCp932 maps them.
class Cp932Validator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override;
};

// The message shown when such input was refused.
QString Cp932RefusedMessage();

}  // namespace velmora
