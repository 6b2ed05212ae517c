/*
 * Renders the lamps, animations and drawn pictures and drives the status controls, then checks
 * what a user or a screen reader would get from them. Lamp tests grab the widget into an image,
 * compare pixels, and read its name and value through AccessibleText. Slots ending in _data fill
 * tables, and Qt Test runs the slot of the same name once per row, handing the values over through
 * QFETCH. Animation tests step through start, show, hide and stop, because ticking depends on both
 * being started and being visible. Every slot builds its own widgets, so the slots can run in any
 * order.
 */
#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "ui/main_window/lamps.h"
#include "ui/main_window/status_panel.h"
#include "ui/main_window/top_panel.h"
#include "ui/pictures/program_pictures.h"
#include "ui/widgets/animation_box.h"
#include "ui/widgets/marquee_bar.h"

// QTest::addColumn and QFETCH carry the state in a QVariant and need it as a metatype. The macro
// specialises a Qt template, so it has to stay outside namespace velmora.
Q_DECLARE_METATYPE(velmora::LampState)

namespace velmora {

namespace {

QString AccessibleText(QWidget* widget, QAccessible::Text which) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  // A widget without an interface gives an empty string, so the caller's comparison fails with a
  // message instead of the test crashing. Qt owns the interface, so it is not deleted here.
  return iface != nullptr ? iface->text(which) : QString();
}

int OpaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Any alpha above 0 counts, half-transparent pixels included: the result tells painted from
      // untouched, not solid from faint.
      count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
  }
  return count;
}

// A clip of three frames that follow one another quickly.
AnimationClip QuickClip() {
  // The paint function draws nothing, since the tests using this clip look only at the frame
  // number and at whether it ticks.
  return {QStringLiteral("Quick"), QSize(10, 10), 3, 5, [](QPainter&, const QRectF&, int) {}};
}

}  // namespace

class StatusWidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void StatusLampPaintsItsWholeAreaAndSaysWhatItMeans_data() {
    QTest::addColumn<LampState>("state");
    QTest::addColumn<QColor>("color");
    // The plain literals in the rows are stored as QString, so this column has to be QString;
    // another type would stop the test at the first row.
    QTest::addColumn<QString>("meaning");
    QTest::addRow("idle") << LampState::kIdle << QColor(255, 255, 255) << "idle";
    QTest::addRow("learning ready")
        << LampState::kLearningReady << QColor(0, 255, 0) << "learning ready";
    QTest::addRow("find ready") << LampState::kFindReady << QColor(0, 255, 255) << "find ready";
    QTest::addRow("learned") << LampState::kLearned << QColor(255, 128, 255) << "learned";
  }
  void StatusLampPaintsItsWholeAreaAndSaysWhatItMeans() {
    QFETCH(LampState, state);
    QFETCH(QColor, color);
    QFETCH(QString, meaning);
    StatusLamp lamp;
    // The lamp is never shown and no layout sizes it, so it takes its size hint before being
    // grabbed.
    lamp.resize(lamp.sizeHint());
    QCOMPARE(lamp.size(), QSize(103, 21));
    lamp.SetState(state);
    lamp.SetText(QStringLiteral("Learning Ready"));
    const QImage image = lamp.grab().toImage();
    // The lamp is 103 by 21, so (102, 20) is its last pixel. The points keep to the corners and
    // edges, away from the middle, because the lamp also carries text here.
    for (const QPoint p : {QPoint(0, 0), QPoint(102, 20), QPoint(1, 10), QPoint(101, 1)}) {
      QCOMPARE(image.pixelColor(p), color);
    }
    // All 2163 pixels have to be painted, which catches a gap between the four sampled points.
    QVERIFY(OpaquePixels(image) == 103 * 21);
    QCOMPARE(lamp.Meaning(), meaning);
    QCOMPARE(AccessibleText(&lamp, QAccessible::Name), QStringLiteral("Status lamp"));
    QCOMPARE(AccessibleText(&lamp, QAccessible::Value), meaning + ": Learning Ready");
    lamp.SetText(QString());
    // Without a text the separator goes too: the idle row reads "idle: Learning Ready" before and
    // plain "idle" now.
    QCOMPARE(AccessibleText(&lamp, QAccessible::Value), meaning);
    // The state, then what it means to the user: the tooltip's text.
    QVERIFY(!lamp.toolTip().isEmpty());
    QCOMPARE(lamp.accessibleDescription(), meaning + ExplanationSeparator() + lamp.toolTip());
  }

  void ReceiveLampFillsItsCircle_data() {
    QTest::addColumn<LampState>("state");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("meaning");
    QTest::addRow("idle") << LampState::kIdle << QColor(255, 255, 255) << "idle";
    QTest::addRow("passing over") << LampState::kPassingOver << QColor(0, 0, 255) << "passing over";
    QTest::addRow("received") << LampState::kReceived << QColor(255, 0, 0) << "received";
    QTest::addRow("matched") << LampState::kMatched << QColor(255, 128, 64) << "matched";
    QTest::addRow("learned") << LampState::kLearnedReceive << QColor(128, 255, 64) << "learned";
  }
  void ReceiveLampFillsItsCircle() {
    QFETCH(LampState, state);
    QFETCH(QColor, color);
    QFETCH(QString, meaning);
    ReceiveLamp lamp;
    lamp.resize(lamp.sizeHint());
    QCOMPARE(lamp.size(), QSize(26, 21));
    lamp.SetState(state);
    const QImage image = lamp.grab().toImage();
    // Inside the circle of diameter 21, around the letter.
    for (const QPoint p : {QPoint(13, 2), QPoint(13, 18), QPoint(5, 10), QPoint(20, 10)}) {
      QCOMPARE(image.pixelColor(p), color);
    }
    QCOMPARE(AccessibleText(&lamp, QAccessible::Name), QStringLiteral("Receive lamp"));
    QCOMPARE(AccessibleText(&lamp, QAccessible::Value), meaning);
    QCOMPARE(lamp.accessibleDescription(), meaning + ExplanationSeparator() + lamp.toolTip());
  }

  // "R" looks like a button: its tooltip says it is none, and each colour says what happened.
  void EveryLampStateExplainsItself() {
    ReceiveLamp receive;
    QVERIFY(receive.toolTip().contains(QStringLiteral("ボタンではありません")));
    // Starts with the text of a fresh lamp; the four states set below make five entries only if no
    // two texts are alike.
    QSet<QString> receiveTexts{receive.toolTip()};
    for (const LampState state : {LampState::kPassingOver, LampState::kReceived,
                                  LampState::kMatched, LampState::kLearnedReceive}) {
      receive.SetState(state);
      receiveTexts.insert(receive.toolTip());
    }
    QCOMPARE(receiveTexts.size(), 5);
    StatusLamp status;
    QSet<QString> statusTexts{status.toolTip()};
    for (const LampState state :
         {LampState::kLearningReady, LampState::kFindReady, LampState::kLearned}) {
      status.SetState(state);
      statusTexts.insert(status.toolTip());
    }
    QCOMPARE(statusTexts.size(), 4);
  }

  void StatusTextNamesTheStateTheModelLeavesUnnamed_data() {
    QTest::addColumn<QString>("modelText");
    QTest::addColumn<bool>("unmatched");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("shown");
    QTest::addRow("reception off") << "" << false << false << ""
                                   << "";
    QTest::addRow("reception waiting") << "" << false << true << ""
                                       << "受信待ち";
    QTest::addRow("no command matched") << "" << true << true << ""
                                        << "未登録の信号";
    QTest::addRow("the model's text first") << "Safe!" << true << true << ""
                                            << "Safe!";
    QTest::addRow("learning while off") << "Learning Ready" << false << false << ""
                                        << "Learning Ready";
    // The unmatched flag is set here as well, so the row also shows that the device's problem wins
    // over the text for an unknown signal.
    QTest::addRow("the device cannot be opened")
        << "" << true << false << "/dev/lirc7: no such device"
        << "/dev/lirc7: no such device";
  }
  void StatusTextNamesTheStateTheModelLeavesUnnamed() {
    QFETCH(QString, modelText);
    QFETCH(bool, unmatched);
    QFETCH(bool, portOpen);
    QFETCH(QString, problem);
    QFETCH(QString, shown);
    StatusView view;
    view.DeviceProblem = problem.toStdString();
    view.StatusText = modelText.toStdString();
    view.Unmatched = unmatched;
    // With no text, problem or unmatched signal, this flag alone decides between an empty text and
    // the waiting one.
    view.AnimationRunning = portOpen;
    QCOMPARE(StatusPanel::ShownStatusText(view), shown);
  }

  // The caption stays the same when pressed; the tooltip and the description tell the state.
  void ReceptionButtonSaysWhetherReceptionIsOn() {
    TopPanel panel;
    QPushButton* button = panel.ReceptionButton();
    QCOMPARE(button->text(), QStringLiteral("リモコン受信開始"));
    const QString off = button->toolTip();
    QVERIFY(off.contains(QStringLiteral("止まっています")));
    QCOMPARE(button->accessibleDescription(), off);
    // setChecked emits toggled but not clicked, so the texts have to follow the checked state and
    // not the mouse.
    button->setChecked(true);
    QCOMPARE(button->text(), QStringLiteral("リモコン受信開始"));
    QVERIFY(button->toolTip().contains(QStringLiteral("受信中です")));
    QCOMPARE(button->accessibleDescription(), button->toolTip());
    button->setChecked(false);
    QCOMPARE(button->toolTip(), off);
  }

  void AnimationStandsStillUntilStarted() {
    AnimationBox box(QuickClip());
    box.show();
    // Gives a clip that wrongly started on show the time to leave frame 0.
    QTest::qWait(30);
    QCOMPARE(box.Frame(), 0);
    QCOMPARE(AccessibleText(&box, QAccessible::Value), QStringLiteral("stopped"));
    box.Start();
    QCOMPARE(AccessibleText(&box, QAccessible::Value), QStringLiteral("running"));
    QTRY_VERIFY(box.Frame() != 0);
    box.Stop();
    // Read after Stop, so that no tick can fall between reading the frame and stopping.
    const int stoppedAt = box.Frame();
    QTest::qWait(30);
    QCOMPARE(box.Frame(), stoppedAt);
    box.Rewind();
    QCOMPARE(box.Frame(), 0);
  }

  void AnimationCostsNothingWhileHidden() {
    AnimationBox box(QuickClip());
    box.Start();
    QVERIFY(box.IsPlaying());
    // Playing means started; ticking means the frames really advance. A started box that is not
    // visible plays without ticking, and goes on by itself once shown.
    QVERIFY(!box.IsTicking());
    box.show();
    QTRY_VERIFY(box.IsTicking());  // once the window is exposed
    box.hide();
    // Checked without waiting, since hide() delivers its event before it returns.
    QVERIFY(!box.IsTicking());
    QVERIFY(box.IsPlaying());

    // In a window that is minimised and restored.
    QWidget window;
    // The window owns the box and deletes it at the end of the test.
    auto* inWindow = new AnimationBox(QuickClip(), &window);
    inWindow->Start();
    window.show();
    QTRY_VERIFY(inWindow->IsTicking());
    window.showMinimized();
    // A minimised window still counts as visible to Qt and the change may arrive later from the
    // window system, hence the retrying check.
    QTRY_VERIFY(!inWindow->IsTicking());
    window.showNormal();
    QTRY_VERIFY(inWindow->IsTicking());

    MarqueeBar bar(Qt::darkBlue);
    bar.Start();
    QVERIFY(!bar.IsTicking());
    bar.show();
    QTRY_VERIFY(bar.Step() != 0);
    bar.hide();
    QVERIFY(!bar.IsTicking());
  }

  void ClipsHaveTheirDesignSizes() {
    QCOMPARE(AnimationBox(ProgressBarClip()).sizeHint(), QSize(42, 21));
    QCOMPARE(AnimationBox(ClosingClip()).sizeHint(), QSize(160, 120));
    QCOMPARE(ProgressBarClip().Name, QStringLiteral("ProgressBar"));
    QCOMPARE(ClosingClip().Name, QStringLiteral("CLOSING"));
  }

  void EveryPictureIsDrawnSharpAtTwiceTheSize() {
    QList<QIcon> icons;
    for (int i = 0; i < kTrayImageCount; ++i)
      icons << TrayImage(i);
    for (int i = 0; i < kKindImageCount; ++i)
      icons << KindImage(i);
    for (int i = 0; i < kStateImageCount; ++i)
      icons << StateImage(i);
    icons << ApplicationIcon() << ZeroClearImage();
    QSet<QByteArray> distinct;
    for (const QIcon& icon : icons) {
      QVERIFY(!icon.isNull());
      const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
      QCOMPARE(twice.size(), QSize(32, 32));  // drawn at 32 pixels, not scaled up
      const QImage image = twice.toImage().convertToFormat(QImage::Format_ARGB32);
      // The division is a whole-number one: 1024 / 5 is 204, so at least 205 pixels have to be
      // painted.
      QVERIFY(OpaquePixels(image) > 32 * 32 / 5);
      // The raw pixels serve as the key, copied because the image ends with this round. ARGB32
      // takes four bytes a pixel and leaves no padding between rows, so equal pictures give equal
      // bytes.
      distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                 static_cast<qsizetype>(image.sizeInBytes())));
    }
    QCOMPARE(distinct.size(), icons.size());
    // An index one past the end or below zero gives a null icon.
    QVERIFY(TrayImage(kTrayImageCount).isNull());
    QVERIFY(KindImage(-1).isNull());
    QVERIFY(StateImage(kStateImageCount).isNull());
  }

  void PicturesCoverTheirWholeArea() {
    for (const auto& [paint, size] : {std::pair{&PaintLeftStrip, QSize(kLeftStripWidth, 300)},
                                      std::pair{&PaintAboutPicture, QSize(320, 240)}}) {
      QImage image(size * 2, QImage::Format_ARGB32);
      // The painter now works in design units on twice the pixels: the 320 by 240 picture has to
      // cover 640 by 480, that is 307200 pixels.
      image.setDevicePixelRatio(2);
      // A new QImage holds undefined pixels; without this, leftovers could count as painted.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
      painter.end();
      QCOMPARE(OpaquePixels(image), image.width() * image.height());
    }
  }
};

}  // namespace velmora

// The .moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(velmora::StatusWidgetsTest)
#include "status_widgets_test.moc"
