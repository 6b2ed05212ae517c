#include "ui/demo/virtual_remote.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/look/design_metrics.h"

namespace velmora {

namespace {

struct Button {
  const char* name;     // the simulator's button
  const char* caption;  // on the remote
  const char* spoken;   // its accessible name
  Qt::Key key;          // the keypad key that presses it, or 0
  int row;
  int column;
};

// QT_TRANSLATE_NOOP only marks a text for the translation tools; the tr() calls in the constructor
// and in Press look it up at run time. The names are not marked, since they go over the socket as
// they are. The name "ch0" belongs to the button with caption 10 and key 0.
constexpr Button kButtons[] = {
    {"power", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "電源"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "電源"), Qt::Key_Slash, 0, 0},
    {"input", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "入力"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "入力切替"), Qt::Key_unknown, 0, 2},
    {"ch1", "1", "1", Qt::Key_1, 1, 0},
    {"ch2", "2", "2", Qt::Key_2, 1, 1},
    {"ch3", "3", "3", Qt::Key_3, 1, 2},
    {"ch4", "4", "4", Qt::Key_4, 2, 0},
    {"ch5", "5", "5", Qt::Key_5, 2, 1},
    {"ch6", "6", "6", Qt::Key_6, 2, 2},
    {"ch7", "7", "7", Qt::Key_7, 3, 0},
    {"ch8", "8", "8", Qt::Key_8, 3, 1},
    {"ch9", "9", "9", Qt::Key_9, 3, 2},
    {"ch0", "10", "10", Qt::Key_0, 4, 1},
    {"vol+", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音量＋"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音量アップ"), Qt::Key_Plus, 5, 0},
    {"ch+", "CH▲", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "チャンネルアップ"), Qt::Key_PageUp,
     5, 2},
    {"vol-", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音量－"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音量ダウン"), Qt::Key_Minus, 6, 0},
    {"mute", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "消音"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "消音"), Qt::Key_Asterisk, 6, 1},
    {"ch-", "CH▼", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "チャンネルダウン"),
     Qt::Key_PageDown, 6, 2},
    {"audio", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音声"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "音声切替"), Qt::Key_unknown, 7, 0},
    {"screen", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "画面"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "画面モード"), Qt::Key_unknown, 7, 1},
    {"full", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "全画面"),
     QT_TRANSLATE_NOOP("velmora::VirtualRemote", "全画面"), Qt::Key_unknown, 7, 2},
    {"rec", "●", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "録画"), Qt::Key_unknown, 8, 0},
    {"stop", "■", QT_TRANSLATE_NOOP("velmora::VirtualRemote", "停止"), Qt::Key_unknown, 8, 2},
};

// A press varies from the learned signal by up to this many bits.
constexpr int kMostFlips = 3;

}  // namespace

VirtualRemote::VirtualRemote(QString controlSocket, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      controlSocket_(std::move(controlSocket)),
      random_(std::random_device{}()) {
  setWindowTitle(tr("バーチャルリモコン"));
  setAccessibleName(tr("バーチャルリモコン"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  auto* grid = new QGridLayout;
  grid->setSpacing(DesignPx(this, 6));
  for (const Button& button : kButtons) {
    auto* tool = new QToolButton(this);
    tool->setText(tr(button.caption));
    tool->setAccessibleName(tr(button.spoken));
    tool->setFocusPolicy(Qt::NoFocus);
    tool->setMinimumSize(DesignPx(this, 44), DesignPx(this, 30));
    tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt::Key_unknown in the table marks a button without a key, which gets no tooltip.
    if (button.key != Qt::Key_unknown) {
      tool->setToolTip(tr("テンキー %1").arg(QKeySequence(button.key).toString()));
    }
    // The name is captured by value below: a reference to this local would dangle by the time of a
    // click.
    const QString name = QString::fromLatin1(button.name);
    connect(tool, &QToolButton::clicked, this, [this, name] { Press(name); });
    grid->addWidget(tool, button.row, button.column);
  }
  auto* column = new QVBoxLayout(this);
  // The margins leave room for what paintEvent draws. With a design pixel equal to a screen pixel,
  // the infrared window ends 22 below the top edge, inside the 30, and the name starts 36 above
  // the bottom edge, inside the 40.
  column->setContentsMargins(DesignPx(this, 22), DesignPx(this, 30), DesignPx(this, 22),
                             DesignPx(this, 40));
  column->addLayout(grid);
  column->addStretch(1);
  // On the application object the filter sees events before the widgets they are meant for, which
  // is what makes the keypad work from other windows.
  qApp->installEventFilter(this);
}

// The remote has to go before the application object does, since qApp is used here.
VirtualRemote::~VirtualRemote() {
  qApp->removeEventFilter(this);
}

void VirtualRemote::Press(const QString& name) {
  // The connection is kept from one press to the next and made again when it is gone. The wait
  // blocks the user interface for up to a second.
  if (socket_.state() != QLocalSocket::ConnectedState) {
    socket_.connectToServer(controlSocket_);
    socket_.waitForConnected(1000);
  }
  // Both ends are included, so 0 to 3 bits are flipped. A press of channel 1 with two flips is
  // sent as "press ch1 2" and a line end.
  const int flips = std::uniform_int_distribution<int>(0, kMostFlips)(random_);
  socket_.write(QStringLiteral("press %1 %2\n").arg(name).arg(flips).toUtf8());
  socket_.flush();
  // The simulator's answers are not needed.
  socket_.readAll();
  // Pressed carries the spoken name, not the caption. A name missing from the table is still sent
  // but emits nothing.
  for (const Button& button : kButtons) {
    if (name == QLatin1String(button.name))
      emit Pressed(tr(button.spoken));
  }
}

bool VirtualRemote::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return QWidget::eventFilter(watched, event);
  // The cast holds because only key events get past the test above. Keys without the keypad flag
  // are passed on, so the digits of the main row still type.
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad's keys belong to the remote: the window with the focus never sees them, so a
  // key let go does not end learning on the list.
  if (!key->modifiers().testFlag(Qt::KeypadModifier) || !watched->isWidgetType())
    return QWidget::eventFilter(watched, event);
  // With Num Lock on, the keypad's 9 arrives as Key_9 and presses "ch9"; with it off, it arrives
  // as Key_PageUp and presses "ch+".
  for (const Button& button : kButtons) {
    if (button.key == key->key()) {
      // Repeats and the release are swallowed too but press nothing, so a key held down sends one
      // signal.
      if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        Press(QString::fromLatin1(button.name));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void VirtualRemote::paintEvent(QPaintEvent*) {
  // A remote's body: a dark rounded slab with a lighter rim and an infrared window at the top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset keeps the rim whole: its pen is 2 wide and reaches 1 beyond the slab's outline.
  const QRectF body = QRectF(rect()).adjusted(4, 4, -4, -4);
  const qreal radius = DesignPx(this, 24);
  // Both ends have the same height, so the shade runs from left to right only.
  QLinearGradient shade(body.topLeft(), body.topRight());
  shade.setColorAt(0, QColor(58, 62, 70));
  shade.setColorAt(0.5, QColor(38, 41, 47));
  shade.setColorAt(1, QColor(28, 30, 35));
  painter.setPen(QPen(QColor(90, 96, 108), 2));
  painter.setBrush(shade);
  painter.drawRoundedRect(body, radius, radius);
  const QRectF window(body.center().x() - DesignPx(this, 18), body.top() + DesignPx(this, 8),
                      DesignPx(this, 36), DesignPx(this, 10));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(120, 20, 30));
  painter.drawRoundedRect(window, 4, 4);
  painter.setPen(QColor(170, 176, 188));
  painter.drawText(
      QRectF(body.left(), body.bottom() - DesignPx(this, 32), body.width(), DesignPx(this, 24)),
      Qt::AlignCenter, QStringLiteral("Velmora"));
}

}  // namespace velmora
