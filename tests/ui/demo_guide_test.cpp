/*
 * Checks how the demonstration guide offers the address of the recorder state page: as text to
 * copy, by a direct call and by a link in its steps. The guide gets a function that opens a URL
 * and reports whether a browser started. The tests pass one that only records the URL, so no
 * browser runs and both outcomes can be played.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ui/demo/demo_guide.h"

namespace velmora {

class DemoGuideTest : public QObject {
  Q_OBJECT

 private slots:
  // Without a browser the address is still there to copy, and the guide says why nothing
  // opened instead of failing silently.
  void TheRecorderStateAddressCanBeCopiedAndAFailedBrowserIsNamed() {
    const QString address = QStringLiteral("http://127.0.0.1:8123/_sim/status");
    QList<QUrl> opened;
    bool browserStarts = false;
    // The function holds references to opened and browserStarts, so the test can change the
    // outcome later, and both must outlive the guide.
    DemoGuide guide(address, nullptr, [&](const QUrl& url) {
      opened.append(url);
      return browserStarts;
    });
    // The note can only count as visible once its window is shown.
    guide.show();
    QCOMPARE(guide.AddressEdit()->text(), address);
    QVERIFY(guide.AddressEdit()->isReadOnly());
    QVERIFY(guide.BrowserNote()->isHidden());

    QTest::mouseClick(guide.CopyButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), address);

    guide.OpenRecorderStatePage();
    QCOMPARE(opened, QList<QUrl>{QUrl(address)});
    QVERIFY(guide.BrowserNote()->isVisible());
    QVERIFY(guide.BrowserNote()->text().contains(QStringLiteral("ブラウザを起動できませんでした")));
    // The window grew for the note: every label has the height its lines need.
    QApplication::processEvents();
    for (const QLabel* label : guide.findChildren<QLabel*>()) {
      // Only labels that wrap have a height that depends on their width; a label too low for it
      // would cut off its last lines.
      if (label->isVisible() && label->wordWrap())
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(label->text().left(40)));
    }

    // A later success must take the note of the earlier failure away.
    browserStarts = true;
    guide.OpenRecorderStatePage();
    QVERIFY(guide.BrowserNote()->isHidden());
  }

  void TheLinkInTheStepsOpensTheAddress() {
    QList<QUrl> opened;
    DemoGuide guide(QStringLiteral("http://127.0.0.1:8123/_sim/status"), nullptr,
                    [&](const QUrl& url) {
                      opened.append(url);
                      return true;
                    });
    QLabel* steps = nullptr;
    for (QLabel* label : guide.findChildren<QLabel*>()) {
      // The guide has no accessor for this label, so it is found by the link in its text.
      if (label->text().contains(QStringLiteral("href=")))
        steps = label;
    }
    QVERIFY(steps != nullptr);
    // The link carries just a name, "state"; the guide must open the address it was built with,
    // not the link's text.
    emit steps->linkActivated(QStringLiteral("state"));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8123/_sim/status"))});
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::DemoGuideTest)
#include "demo_guide_test.moc"
