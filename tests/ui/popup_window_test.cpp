/*
 * Tests the popup's slide in, hold and slide out, its font and transparency settings, and the menu
 * that changes them. The slides run on the real event loop, which WaitFor keeps turning, while the
 * hold time is measured on a clock the tests set by hand. A test therefore advances `now` and then
 * calls Timer1Timer itself to make the popup look at the clock. The menu tests act on a
 * PopupOptionsMenu built over the same popup and read the result back from the popup or through
 * StoreSettings.
 */
#include "ui/windows/popup_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "ui/main_window/popup_options_menu.h"
#include "ui/text/ui_text.h"

namespace velmora {
namespace {

using Phase = PopupWindow::Phase;

// A popup in virtual time: `now` is the tick count it reads.
struct Fixture {
  // Declared before the popup so that it has its value before anything can read it through the
  // callback.
  std::uint32_t now = 100000;
  PopupWindow popup{[this] { return now; }};

  // Looked up by object name and type. findChild gives null if either changes, and the tests use
  // the result without checking it.
  QLabel* Message() { return popup.findChild<QLabel*>(QStringLiteral("Message")); }
  QProgressBar* Bar() { return popup.findChild<QProgressBar*>(QStringLiteral("ProgressBar")); }
  // Turns the event loop until the phase is reached and returns false after three real seconds.
  // `now` stands still meanwhile, so waiting uses up none of the hold time.
  bool WaitFor(Phase phase) {
    return QTest::qWaitFor([&] { return popup.CurrentPhase() == phase; }, 3000);
  }
  // A failed QVERIFY in here returns from this helper only; the calling test is marked as failed
  // but runs on.
  void ShowMessage(const QString& text) {
    popup.ShowPopupMessage(text);
    QVERIFY(WaitFor(Phase::kShown));
  }
};

// The heights the popup takes on screen, each with its bottom edge.
class GeometryRecorder : public QObject {
 public:
  explicit GeometryRecorder(QWidget* watched) { watched->installEventFilter(this); }
  std::vector<int> heights;
  std::vector<int> bottoms;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
      // A move event carries no height and a resize event no position, so both are read from the
      // widget.
      const QRect frame = static_cast<QWidget*>(watched)->geometry();
      // One step of the slide can send a move and a resize. Recording only a changed height gives
      // one entry a step, with `heights` and `bottoms` always of equal length.
      if (heights.empty() || heights.back() != frame.height()) {
        heights.push_back(frame.height());
        bottoms.push_back(frame.y() + frame.height());
      }
    }
    // False passes the event on, so the popup behaves as if nobody were watching.
    return false;
  }
};

}  // namespace

class MyPopupTest : public QObject {
  Q_OBJECT

 private slots:
  void SlidesUpAtTheBottomRightOfTheWorkArea() {
    Fixture f;
    // Attached before the request, or the first height of the slide would be missed.
    GeometryRecorder recorder(&f.popup);
    f.popup.ShowPopupMessage(QStringLiteral("チャンネル↑"));
    QCOMPARE(f.popup.CurrentPhase(), Phase::kSlidingIn);
    QVERIFY(f.WaitFor(Phase::kShown));

    const QRect area = f.popup.WorkArea();
    // The popup keeps 10 pixels from the bottom and right edges of the work area. In an area of
    // 800 by 600 at the origin, `bottom` is 590 and the final rectangle starts at 590, 515: 800 -
    // 210 across and 590 - 75 down.
    const int bottom = area.y() + area.height() - 10;
    QCOMPARE(f.popup.geometry(), QRect(area.x() + area.width() - 210, bottom - 75, 200, 75));
    // The slide starts one pixel high and then takes the multiples of 3 up to 75, which makes 26
    // heights in all.
    std::vector<int> steps{1};
    for (int h = 3; h <= 75; h += 3)
      steps.push_back(h);
    QCOMPARE(recorder.heights, steps);
    // The bottom edge is the same at every step, so the window has to move up by as much as it
    // grows.
    QCOMPARE(recorder.bottoms, std::vector<int>(steps.size(), bottom));
    QVERIFY(f.Message()->isVisible());
    QCOMPARE(f.Message()->text(), QStringLiteral("チャンネル↑"));
    QVERIFY(!f.Bar()->isVisible());
  }

  // What keeps the keyboard with the window the user works in; the window system honours
  // these, the offscreen platform activates whatever it shows.
  void NeverTakesTheKeyboardFocus() {
    Fixture f;
    const Qt::WindowFlags flags = f.popup.windowFlags();
    for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                      Qt::WindowDoesNotAcceptFocus})
      QVERIFY(flags.testFlag(flag));
    // This covers the moment of showing, the window flag a later click, and the focus policy the
    // widget within its own window.
    QVERIFY(f.popup.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(f.popup.focusPolicy(), Qt::NoFocus);
  }

  void ShowsNothingWhenSwitchedOff() {
    Fixture f;
    f.popup.SetShowPopup(false);
    f.popup.ShowPopupMessage(QStringLiteral("ミュート"));
    f.popup.ShowPopupProgress(10, 100);
    // Gives a slide that was started or queued by mistake the time to show itself before the phase
    // is checked.
    QTest::qWait(50);
    QCOMPARE(f.popup.CurrentPhase(), Phase::kHidden);
    QVERIFY(!f.popup.isVisible());
  }

  void ARequestWhileShownOnlyReplacesTheContent() {
    Fixture f;
    f.ShowMessage(QStringLiteral("ステレオ"));
    // Attached once the popup stands at full height, so any entry means that it moved again.
    GeometryRecorder recorder(&f.popup);
    f.now += 1000;
    f.popup.ShowPopupProgress(40, 100);
    QCOMPARE(f.popup.CurrentPhase(), Phase::kShown);
    QVERIFY(!f.Message()->isVisible());
    QVERIFY(f.Bar()->isVisible());
    QCOMPARE(f.Bar()->value(), 40);
    QCOMPARE(f.Bar()->maximum(), 100);
    f.popup.ShowPopupMessage(QStringLiteral("左音声"));
    QVERIFY(f.Message()->isVisible());
    QVERIFY(!f.Bar()->isVisible());
    QCOMPARE(f.Message()->text(), QStringLiteral("左音声"));
    QTest::qWait(50);
    // Neither the change to the bar nor the change back to text may resize the window or restart
    // the slide.
    QVERIFY(recorder.heights.empty());
    // The three seconds start again with the second request.
    f.now += 3000;
    // Exactly 3000 ms after the second request is still too early, as the limit must be exceeded.
    // Counted from the first request it would be 4000 ms and the popup would be leaving.
    f.popup.Timer1Timer();
    QCOMPARE(f.popup.CurrentPhase(), Phase::kShown);
  }

  // Checked once a second, the popup slides out more than 3 s and at most 4 s after the
  // last request, whatever the phase of the check and across the counter's wrap.
  void SlidesOutThreeToFourSecondsAfterTheLastRequest_data() {
    QTest::addColumn<std::uint32_t>("requestAt");
    QTest::addColumn<std::uint32_t>("firstCheck");  // after the request
    // Checks fall at 1, 1001, 2001 and 3001 ms; the last is the earliest moment at which the popup
    // may go.
    QTest::addRow("check just after the request") << 100000u << 1u;
    // The check at 3000 ms does not exceed the limit, so the popup stays until 4000 ms, the
    // longest it can take.
    QTest::addRow("check in step with the request") << 100000u << 1000u;
    QTest::addRow("check half a second later") << 100000u << 500u;
    QTest::addRow("counter wraps") << 0xFFFFF000u << 999u;
  }
  void SlidesOutThreeToFourSecondsAfterTheLastRequest() {
    QFETCH(std::uint32_t, requestAt);
    QFETCH(std::uint32_t, firstCheck);
    Fixture f;
    // Set before the request, because the hold time is counted from the tick count at that moment.
    f.now = requestAt;
    f.ShowMessage(QStringLiteral("16:9"));
    std::uint32_t elapsed = firstCheck;
    for (; f.popup.CurrentPhase() == Phase::kShown; elapsed += 1000) {
      // Ends the test if the popup never leaves, where the loop would otherwise run forever.
      QVERIFY(elapsed <= 5000);
      f.now = requestAt + elapsed;
      f.popup.Timer1Timer();
    }
    // The loop adds 1000 once more after the check that ended it; taking that back gives the time
    // of that check.
    elapsed -= 1000;
    QVERIFY2(elapsed > 3000 && elapsed <= 4000, qPrintable(QString::number(elapsed)));
    QCOMPARE(f.popup.CurrentPhase(), Phase::kSlidingOut);
  }

  void SlidesDownThenStaysHiddenUntilTheNextRequest() {
    Fixture f;
    // The once-a-second check runs only while there is a popup to take down: it starts with a
    // request and stops when the popup is hidden.
    QVERIFY(!f.popup.Timer1Running());
    f.ShowMessage(QStringLiteral("16:9"));
    QVERIFY(f.popup.Timer1Running());
    GeometryRecorder recorder(&f.popup);
    // One tick over the three seconds, the least that starts the slide out.
    f.now += 3001;
    f.popup.Timer1Timer();
    QVERIFY(f.WaitFor(Phase::kHidden));
    QVERIFY(!f.popup.isVisible());
    QVERIFY(!f.popup.Timer1Running());
    // The recorder was attached at 75, so the first entry is one step of 3 lower.
    QCOMPARE(recorder.heights.front(), 72);
    // Read from back to front the heights must rise, which means that the popup never grew on its
    // way down.
    QVERIFY(std::is_sorted(recorder.heights.rbegin(), recorder.heights.rend()));
    // QRect::bottom() is y + height - 1, hence the 1 added to match the recorder's edge.
    QCOMPARE(recorder.bottoms,
             std::vector<int>(recorder.bottoms.size(), f.popup.geometry().bottom() + 1));
    f.now += 5000;
    // A check that comes while the popup is hidden must not start another slide out, however long
    // ago the last request was.
    f.popup.Timer1Timer();
    QCOMPARE(f.popup.CurrentPhase(), Phase::kHidden);
    f.ShowMessage(QStringLiteral("4:3"));
    QCOMPARE(f.popup.height(), 75);
  }

  void ARequestDuringTheSlideOutBringsItBackUp() {
    Fixture f;
    f.ShowMessage(QStringLiteral("ミュート"));
    f.now += 3001;
    f.popup.Timer1Timer();
    // Waits until the slide out is well under way, so that the request arrives in the middle of
    // it.
    QVERIFY(QTest::qWaitFor([&] { return f.popup.height() < 40; }, 3000));
    f.popup.ShowPopupMessage(QStringLiteral("ミュート解除"));
    QVERIFY(f.WaitFor(Phase::kShown));
    QCOMPARE(f.popup.height(), 75);
    QVERIFY(f.popup.isVisible());
    QCOMPARE(f.Message()->text(), QStringLiteral("ミュート解除"));
  }

  void RequestsFromAnotherThreadRunOnThePopupsThread() {
    Fixture f;
    std::thread worker([&] { f.popup.ShowPopupProgress(70, 100); });
    worker.join();  // the worker did not wait for the popup
    // Still hidden, because the request is only queued: this thread has not returned to its event
    // loop since. The WaitFor below is what lets it run.
    QCOMPARE(f.popup.CurrentPhase(), Phase::kHidden);
    QVERIFY(f.WaitFor(Phase::kShown));
    QCOMPARE(f.Bar()->value(), 70);
  }

  void KeepsItsBuiltInFontWithoutSettings() {
    Fixture f;
    const QFont font = f.popup.MessageFont();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QVERIFY(font.bold());
    // 11 points at 96 dots per inch are 11 * 96 / 72 = 14.67 pixels, rounded to 15.
    QCOMPARE(QFontInfo(font).pixelSize(), 15);
    PopupSettings stored;
    // Emptied so that the name found afterwards can only have come from the popup.
    stored.FontName.clear();
    f.popup.StoreSettings(stored);
    const PopupSettings defaults;
    QCOMPARE(stored.FontName, std::string("Tahoma"));
    QCOMPARE(stored.FontSize, 11);
    QCOMPARE(stored.FontStyle, std::uint8_t{1});
    QCOMPARE(stored.FontColor, 0);
    QCOMPARE(stored.AlphaBlendValue, defaults.AlphaBlendValue);
    QCOMPARE(stored.AlphaBlend, defaults.AlphaBlend);
  }

  void TakesTheFontOfItsSettings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QColor>("shown");
    QTest::addRow("defaults") << "Tahoma" << 11 << 0 << 0 << QColor(Qt::black);
    // Style 15 sets all four bits: 1 bold, 2 italic, 4 underline, 8 strikeout. The colour keeps
    // blue in its third byte and red in its lowest, so 0x00FF0000 is blue and not red.
    QTest::addRow("every style, blue") << "Arial" << 14 << 15 << 0x00FF0000 << QColor(0, 0, 255);
    // This colour is not read as red, green and blue but stands for the palette's text colour. The
    // value is too large for a positive int, hence the cast.
    QTest::addRow("Japanese name, italic, desktop text colour")
        << "ＭＳ Ｐゴシック" << 9 << 2 << int(0xFF000008)
        << QApplication::palette().color(QPalette::Text);
  }
  void TakesTheFontOfItsSettings() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, style);
    QFETCH(int, colour);
    QFETCH(QColor, shown);
    Fixture f;
    PopupSettings settings;
    // Settings hold the font name as CP932 bytes. The result is dereferenced unchecked, so a name
    // used in the rows must be one that CP932 can express.
    settings.FontName = *ToCp932(name);
    settings.FontSize = size;
    settings.FontStyle = static_cast<std::uint8_t>(style);
    settings.FontColor = colour;
    f.popup.ApplyFontSettings(settings);
    const QFont font = f.popup.MessageFont();
    QCOMPARE(font.family(), name);
    QCOMPARE(font.pointSize(), size);
    QCOMPARE(font.bold(), (style & 1) != 0);
    QCOMPARE(font.italic(), (style & 2) != 0);
    QCOMPARE(font.underline(), (style & 4) != 0);
    QCOMPARE(font.strikeOut(), (style & 8) != 0);
    QCOMPARE(f.popup.MessageColor(), shown);
    QCOMPARE(f.Message()->palette().color(QPalette::WindowText), shown);
    // Japanese renders in the system's Japanese font behind any family.
    QVERIFY(font.families().contains(QStringLiteral("Noto Sans CJK JP")));
    // What was applied must come back unchanged. For the palette colour that means the number
    // itself, not the colour it was shown as, so that it still follows the palette after being
    // saved.
    PopupSettings stored;
    f.popup.StoreSettings(stored);
    QCOMPARE(stored.FontName, settings.FontName);
    QCOMPARE(stored.FontSize, size);
    QCOMPARE(stored.FontStyle, settings.FontStyle);
    QCOMPARE(stored.FontColor, colour);
  }

  void TheFontDialogChangesTheFontButNotItsColour() {
    // The dialog offers only the faces installed: without an italic one there is no italic
    // to choose (Debian's fonts-dejavu-extra has it).
    const QString family = QStringLiteral("DejaVu Serif");
    const QStringList styles = QFontDatabase::styles(family);
    if (std::none_of(styles.begin(), styles.end(),
                     [&](const QString& style) { return QFontDatabase::italic(family, style); }))
      QSKIP("no italic face of DejaVu Serif is installed");
    Fixture f;
    PopupSettings settings;
    // Red, with the red byte lowest. It differs from the default black, so a colour reset by the
    // dialog would be noticed.
    settings.FontColor = 0x000000FF;
    f.popup.ApplyFontSettings(settings);
    QWidget owner;
    PopupOptionsMenu menu(f.popup, &owner);
    // Returns with the dialog open; otherwise the test could not go on to fill it in. The dialog
    // is found as a child of `owner`.
    menu.F1Click();
    auto* dialog = owner.findChild<QFontDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Compared through QFontInfo, which names the family really used when the one asked for is not
    // installed.
    QCOMPARE(dialog->currentFont().family(), QFontInfo(f.popup.MessageFont()).family());
    QFont chosen(family);
    chosen.setPointSize(20);
    chosen.setItalic(true);
    dialog->setCurrentFont(chosen);
    dialog->accept();
    QCOMPARE(f.popup.MessageFont().family(), family);
    QCOMPARE(f.popup.MessageFont().pointSize(), 20);
    QVERIFY(f.popup.MessageFont().italic());
    QCOMPARE(f.popup.MessageColor(), QColor(255, 0, 0));
  }

  void TheMenuHasTheFontAndFiveOpacities() {
    Fixture f;
    QWidget owner;
    PopupOptionsMenu menu(f.popup, &owner);
    QStringList captions;
    for (const QAction* action : menu.actions())
      captions << action->text();
    QCOMPARE(captions, (QStringList{"ポップアップフォント(&F)...", "透明度(&T)"}));
    captions.clear();
    for (const QAction* action : menu.TransparencyMenu()->actions())
      captions << action->text();
    QCOMPARE(captions, (QStringList{"不透明", "80%", "60%", "40%", "20%"}));
  }

  void ChoosingAnOpacitySetsTheTransparency_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("alphaBlend");
    QTest::addRow("opaque") << "不透明" << 255 << false;
    // The values are shares of 255: 80% is 204, 60% is 153, 40% is 102 and 20% is 51. The opaque
    // item also switches blending off.
    QTest::addRow("80 percent") << "80%" << 204 << true;
    QTest::addRow("60 percent") << "60%" << 153 << true;
    QTest::addRow("40 percent") << "40%" << 102 << true;
    QTest::addRow("20 percent") << "20%" << 51 << true;
  }
  void ChoosingAnOpacitySetsTheTransparency() {
    QFETCH(QString, item);
    QFETCH(int, value);
    QFETCH(bool, alphaBlend);
    // Where the window system cannot draw translucency, choosing one still says nothing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("opacity")));
    Fixture f;
    // Starts from a value that belongs to no item, so the expected one can only come from the item
    // triggered below.
    f.popup.SetTransparency(true, 180);
    QWidget owner;
    PopupOptionsMenu menu(f.popup, &owner);
    for (QAction* action : menu.TransparencyMenu()->actions()) {
      if (action->text() == item)
        action->trigger();
    }
    QCOMPARE(f.popup.AlphaBlendValue(), value);
    QCOMPARE(f.popup.AlphaBlend(), alphaBlend);
    // Shows the popup while the warning filter is active, and makes sure that a request leaves the
    // chosen transparency alone.
    f.popup.ShowPopupMessage(QStringLiteral("20%"));
    PopupSettings stored;
    f.popup.StoreSettings(stored);
    QCOMPARE(stored.AlphaBlendValue, value);
    QCOMPARE(stored.AlphaBlend, alphaBlend);
  }

  void TheCheckMarkFollowsTheTransparency_data() {
    QTest::addColumn<bool>("alphaBlend");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("checked");
    QTest::addRow("default") << true << 204 << QStringList{"80%"};
    // 51 alone would mean 20%, but with blending off the value has no effect and the popup is
    // opaque.
    QTest::addRow("translucency off") << false << 51 << QStringList{"不透明"};
    QTest::addRow("255 translucent") << true << 255 << QStringList{"不透明"};
    // 180 lies between 153 and 204 and is not rounded to either, so no item is marked.
    QTest::addRow("value of no item") << true << 180 << QStringList{};
  }
  void TheCheckMarkFollowsTheTransparency() {
    QFETCH(bool, alphaBlend);
    QFETCH(int, value);
    QFETCH(QStringList, checked);
    Fixture f;
    QWidget owner;
    PopupOptionsMenu menu(f.popup, &owner);
    // Puts the mark on "20%" first, which no row expects, so a menu that failed to clear an old
    // mark would be caught.
    menu.TransparencyMenu()->actions().at(4)->setChecked(true);
    f.popup.SetTransparency(alphaBlend, value);
    // Emitted by hand in place of opening the menu, which is when the marks have to be right.
    emit menu.TransparencyMenu()->aboutToShow();
    QStringList marked;
    for (const QAction* action : menu.TransparencyMenu()->actions()) {
      if (action->isChecked())
        marked << action->text();
    }
    QCOMPARE(marked, checked);
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::MyPopupTest)
#include "popup_window_test.moc"
