#include "ui/demo/demo_guide.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/design_metrics.h"

namespace velmora {

DemoGuide::DemoGuide(const QString& recorderStatePage, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
  setWindowTitle(QStringLiteral("デモの手順"));
  setAccessibleName(QStringLiteral("デモの手順"));
  auto* steps = new QLabel(this);
  steps->setTextFormat(Qt::RichText);
  steps->setWordWrap(true);
  steps->setOpenExternalLinks(true);
  steps->setText(
      QStringLiteral(
          "<p><b>Velmora Remote のデモ</b>: レコーダー、赤外線受信機、ビューアはシミュレータです。"
          "コマンド一覧はレコーダーから読み込み済みです。</p>"
          "<ol>"
          "<li>一覧で「選局」の行（チャンネル）を一つ選びます。</li>"
          "<li><b>Ctrl</b> を押したまま、バーチャルリモコンのボタン（たとえば 1）を"
          "クリックします。行が信号を学習し、マークが付きます。</li>"
          "<li>Ctrl を離し、同じボタンをもう一度クリックします。レコーダーがその"
          "チャンネルに切り替わります（<a href=\"%1\">レコーダーの状態</a>）。</li>"
          "<li><b>Ctrl+F</b> を押したままボタンをクリックすると、そのボタンに一致する"
          "コマンドが表示されます。</li>"
          "<li>音量・消音のボタンを学習させたコマンド（「拡張制御」）は、ビューアの"
          "ウィンドウを操作し、ポップアップに結果を出します。</li>"
          "</ol>"
          "<p>テンキーでもリモコンのボタンを押せます（1〜9, 0, +, −, *, /）。</p>")
          .arg(recorderStatePage.toHtmlEscaped()));
  lastPress_ = new QLabel(this);
  lastPress_->setAccessibleName(QStringLiteral("最後に押したボタン"));
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* column = new QVBoxLayout(this);
  column->addWidget(steps);
  column->addWidget(lastPress_);
  column->addWidget(close, 0, Qt::AlignRight);
  setMinimumWidth(DesignPx(this, 340));
}

void DemoGuide::NotePress(const QString& name) {
  lastPress_->setText(QStringLiteral("送信したボタン: %1").arg(name));
}

}  // namespace velmora
