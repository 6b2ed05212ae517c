#include "ui/dialogs/access_options_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/core_texts.h"
#include "ui/look/program_fonts.h"
#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/cp932_validator.h"

namespace velmora {

namespace {

constexpr double kFontPixels = 11;
constexpr int kEditMinimumWidth = 260;

}  // namespace

AccessOptionsDialog::AccessOptionsDialog(QWidget* parent)
    : QDialog(parent),
      address_(new QLineEdit(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      refusal_(new QLabel(this)),
      test_(new QPushButton(tr("接続テスト"), this)) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("AddressAdv"));
  setWindowTitle(tr("アクセスオプション"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setFont(TahomaFont(kFontPixels));

  address_->setReadOnly(true);
  address_->setMinimumWidth(kEditMinimumWidth);
  auto* addressLabel = new QLabel(tr("Velmora番組表のアドレス:"), this);
  addressLabel->setBuddy(address_);

  // One validator serves both edits. Input it turns down makes them emit inputRejected, which is
  // connected to ShowRefusal below.
  auto* validator = new Cp932Validator(this);
  user_->setValidator(validator);
  password_->setValidator(validator);
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  auto* userLabel = new QLabel(tr("ユーザ名"), this);
  userLabel->setBuddy(user_);
  auto* passwordLabel = new QLabel(tr("パスワード"), this);
  passwordLabel->setBuddy(password_);
  auto* note = new QLabel(tr("* 認証タイプは自動的に判別し、追従します。"), this);

  auto* group = new QGroupBox(tr("ユーザ認証"), this);
  auto* form = new QFormLayout(group);
  form->addRow(userLabel, user_);
  form->addRow(passwordLabel, password_);
  form->addRow(note);

  refusal_->setWordWrap(true);
  QPalette warning = refusal_->palette();
  warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
  refusal_->setPalette(warning);
  refusal_->hide();

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  // Buttons in a dialog are auto-default, so with the focus on it this one would take the Return
  // key from OK.
  test_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(test_);
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(addressLabel);
  layout->addWidget(address_);
  layout->addWidget(group);
  layout->addWidget(refusal_);
  layout->addLayout(buttons);
  // The dialog follows its layout's size hint: it grows when the refusal appears, shrinks when it
  // is hidden, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  user_->setFocus(Qt::OtherFocusReason);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(test_, &QPushButton::clicked, this, &AccessOptionsDialog::StartConnectionTest);
  for (QLineEdit* edit : {user_, password_}) {
    connect(edit, &QLineEdit::inputRejected, this, &AccessOptionsDialog::ShowRefusal);
    // textEdited, unlike textChanged, is not emitted by setText, so SetCredentials does not report
    // its own values as the user's edits.
    connect(edit, &QLineEdit::textEdited, this, [this] {
      refusal_->hide();
      emit CredentialsEdited();
    });
  }
}

void AccessOptionsDialog::SetAddress(const std::string& address) {
  // The bytes are kept as they came because the test's URL is built from them, not from the text
  // shown.
  addressBytes_ = address;
  address_->setText(FromCp932(address));
}

void AccessOptionsDialog::SetCredentials(const std::string& accessId,
                                         const std::string& accessPassword) {
  user_->setText(FromCp932(accessId));
  password_->setText(FromCp932(accessPassword));
}

std::string AccessOptionsDialog::AccessID() const {
  // A text with no form in code page 932 comes out as an empty string, the same as an empty edit.
  return ToCp932(user_->text()).value_or(std::string());
}

std::string AccessOptionsDialog::AccessPassword() const {
  return ToCp932(password_->text()).value_or(std::string());
}

void AccessOptionsDialog::StartConnectionTest() {
  if (testRunning_) {
    return;
  }
  // Set before the signal: a directly connected receiver may call ConnectionTestFinished before
  // emit returns, and setting the flag afterwards would leave it true and block later tests.
  testRunning_ = true;
  test_->setEnabled(false);
  // Nothing is put between the address and "cnt", so the address has to bring its own separator.
  // The first test ends in "cnt?test=0".
  emit ConnectionTestRequested(addressBytes_ + "cnt?test=" + std::to_string(connectionCounter_));
}

void AccessOptionsDialog::ConnectionTestFinished(bool connected) {
  testRunning_ = false;
  test_->setEnabled(true);
  // Failed tests count as well: after one failure and one success the next request ends in
  // "cnt?test=2".
  ++connectionCounter_;
  auto* box = connected
                  ? new QMessageBox(QMessageBox::Information, QStringLiteral("OK"),
                                    CoreMessage(kTextConnectionOk), QMessageBox::Ok, this)
                  : new QMessageBox(QMessageBox::Critical, QStringLiteral("NG"),
                                    CoreMessage(kTextConnectionFailed), QMessageBox::Ok, this);
  // open() returns at once, so the box must outlive this method; it deletes itself when closed, or
  // goes with the dialog, its parent.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void AccessOptionsDialog::ShowRefusal() {
  refusal_->setText(Cp932RefusedMessage());
  refusal_->setAccessibleName(Cp932RefusedMessage());
  refusal_->show();
}

}  // namespace velmora
