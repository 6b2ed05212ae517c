#include "ui/demo/demo_guide.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/look/design_metrics.h"

namespace velmora {

// An empty opener is replaced by the desktop's, so opener_ can be called without a test; calling
// an empty std::function would throw.
DemoGuide::DemoGuide(const QString& recorderStatePage, QWidget* parent, BrowserOpener opener)
    : QWidget(parent, Qt::Tool),
      opener_(opener ? std::move(opener) : BrowserOpener([](const QUrl& url) {
        return QDesktopServices::openUrl(url);
      })),
      address_(new QLineEdit(recorderStatePage, this)),
      copy_(new QPushButton(tr("コピー"), this)),
      browserNote_(new QLabel(this)),
      lastPress_(new QLabel(this)) {
  setWindowTitle(tr("デモの手順"));
  setAccessibleName(tr("デモの手順"));
  // One text per paragraph, so that each translates on its own.
  const QString stepsText =
      QStringLiteral(
          "<p>%1</p><ol><li>%2</li><li>%3</li><li>%4</li><li>%5</li><li>%6</li></ol>"
          "<p>%7</p>")
          .arg(tr("<b>Velmora Remote のデモ</b>: レコーダー、赤外線受信機、ビューアは"
                  "シミュレータです。コマンド一覧はレコーダーから読み込み済みです。"),
               tr("一覧で「選局」の行（チャンネル）を一つ選びます。"),
               tr("<b>Ctrl</b> を押したまま、バーチャルリモコンのボタン（たとえば 1）を"
                  "クリックします。行が信号を学習し、マークが付きます。"),
               tr("Ctrl を離し、同じボタンをもう一度クリックします。レコーダーがその"
                  "チャンネルに切り替わります（<a href=\"state\">レコーダーの状態</a>）。"),
               tr("<b>Ctrl+F</b> を押したままボタンをクリックすると、そのボタンに一致する"
                  "コマンドが表示されます。"),
               tr("音量・消音のボタンを学習させたコマンド（「拡張制御」）は、ビューアの"
                  "ウィンドウを操作し、ポップアップに結果を出します。"),
               tr("テンキーでもリモコンのボタンを押せます（1〜9, 0, +, −, *, /）。"));
  auto* steps = new QLabel(stepsText, this);
  steps->setTextFormat(Qt::RichText);
  steps->setWordWrap(true);
  // With external links off the label emits linkActivated instead of opening the link itself. The
  // "state" in the text is therefore no address but a mark, and the handler ignores it.
  steps->setOpenExternalLinks(false);
  connect(steps, &QLabel::linkActivated, this, [this] { OpenRecorderStatePage(); });

  // The address stays readable and copyable where no browser can be started.
  auto* addressLabel = new QLabel(tr("レコーダーの状態:"), this);
  addressLabel->setBuddy(address_);
  // Read only still lets the user select the text. The copy button and OpenRecorderStatePage both
  // read the address back from here.
  address_->setReadOnly(true);
  address_->setAccessibleName(tr("レコーダーの状態のアドレス"));
  copy_->setToolTip(tr("アドレスをクリップボードにコピーします"));
  connect(copy_, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(address_->text()); });
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(addressLabel);
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(copy_);
  browserNote_->setWordWrap(true);
  browserNote_->setAccessibleName(tr("ブラウザの状態"));
  browserNote_->hide();

  lastPress_->setAccessibleName(tr("最後に押したボタン"));
  auto* close = new QPushButton(tr("閉じる"), this);
  // close() hides the window without deleting it, as WA_DeleteOnClose is not set here, so
  // NotePress can still be called afterwards.
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* column = new QVBoxLayout(this);
  column->addWidget(steps);
  column->addLayout(addressRow);
  column->addWidget(browserNote_);
  column->addWidget(lastPress_);
  column->addWidget(close, 0, Qt::AlignRight);
  setMinimumWidth(DesignPx(this, 340));
}

void DemoGuide::OpenRecorderStatePage() {
  if (opener_(QUrl(address_->text()))) {
    browserNote_->hide();
    return;
  }
  browserNote_->setText(
      tr("ブラウザを起動できませんでした。上のアドレスをコピーしてブラウザで開いてください。"));
  browserNote_->show();
  // The note's lines come on top of the steps': the window grows rather than squeeze them.
  layout()->activate();
  const int needed = layout()->totalHeightForWidth(width());
  if (needed > height())
    resize(width(), needed);
}

void DemoGuide::NotePress(const QString& name) {
  lastPress_->setText(tr("送信したボタン: %1").arg(name));
}

}  // namespace velmora
