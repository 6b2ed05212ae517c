#pragma once

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The access options dialog "アクセスオプション": the recorder's address (read only), the user
// name and password for its authentication, and the connection test. There is no cancel:
// what is typed is in force at once. Texts cross it as code page 932 bytes.
//
// The dialog does not test the connection itself: "接続テスト" asks for it with the page to
// request and waits, the button disabled, until ConnectionTestFinished brings the outcome.
class AccessOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AccessOptionsDialog(QWidget* parent = nullptr);

  // The control address, shown before the dialog is.
  void SetAddress(const std::string& address);
  void SetCredentials(const std::string& accessId, const std::string& accessPassword);
  std::string AccessID() const;
  std::string AccessPassword() const;
  // The number of connection tests finished in this run: the next test requests
  // "cnt?test=" followed by it.
  int ConnectionCounter() const { return connectionCounter_; }
  bool ConnectionTestRunning() const { return testRunning_; }

  // The outcome of the test asked for: `connected` when the page answered with status 200.
  // Counts the test and tells the user in a message box of this dialog.
  void ConnectionTestFinished(bool connected);

  QLineEdit* AddressEdit() const { return address_; }
  QLineEdit* UserEdit() const { return user_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QPushButton* TestButton() const { return test_; }
  QLabel* RefusalLabel() const { return refusal_; }

 signals:
  // The user changed the user name or the password: read AccessID() and AccessPassword().
  void CredentialsEdited();
  // Test the connection by requesting `url` (code page 932: the address, "cnt?test=" and the
  // counter) with the current credentials, then call ConnectionTestFinished.
  void ConnectionTestRequested(const std::string& url);

 private:
  void StartConnectionTest();
  void ShowRefusal();

  std::string addressBytes_;
  QLineEdit* address_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* refusal_;
  QPushButton* test_;
  int connectionCounter_ = 0;
  bool testRunning_ = false;
};

}  // namespace velmora
