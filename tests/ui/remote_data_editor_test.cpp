/*
 * Tests the hexadecimal grid in which a command's remote data is edited, from loading bytes into
 * cells to asking whether to save. Loading marks the data as clean and typing marks it as
 * modified; when the focus then moves to another widget of the same window and a command is set,
 * the editor asks, and Yes emits RemoteDataSaveRequested with that command and its bytes. A
 * question keeps the command and the bytes it was asked about, so a later selection does not
 * redirect the answer. Tests that type or move the focus need an active window, which
 * EditorFixture provides; the others use a bare editor or grid.
 */
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <numeric>
#include <vector>

#include "ui/main_window/remote_data_caption.h"
#include "ui/main_window/remote_data_editor.h"
#include "ui/main_window/remote_data_grid.h"
#include "ui/main_window/remote_data_panel.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {

// The 240 bytes 0, 1, ..., 239.
RemoteDataBlock CountingBlock() {
  // Each byte equals its own offset, so a byte shown or saved in the wrong place gives itself
  // away.
  RemoteDataBlock block{};
  std::iota(block.begin(), block.end(), std::uint8_t{0});
  return block;
}

// Types `text` into whichever widget has the focus, as the keyboard would.
void Type(const QString& text) {
  for (const QChar c : text) {
    // The focus widget is looked up again for each key, because the first key can open a cell
    // editor that takes the focus from the grid.
    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
}

QColor PixelAt(QWidget* widget, QPoint point) {
  // grab() draws the widget even if it was never shown, so a bare editor can be checked too. The
  // point is in image pixels, which match widget coordinates at a device pixel ratio of 1.
  return widget->grab().toImage().pixelColor(point);
}

}  // namespace

// The bottom panel in an active window, beside a line edit to move the focus to.
struct EditorFixture {
  EditorFixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(panel);
    layout->addWidget(elsewhere);
    // Answered at once with `answer`, or kept for the test to answer later.
    editor()->SetSaveQuestion([this](const QString& question, std::function<void(bool)> reply) {
      questions << question;
      if (answerLater)
        replies.push_back(std::move(reply));
      else
        reply(answer);
    });
    QObject::connect(editor(), &RemoteDataEditor::RemoteDataSaveRequested, &window,
                     [this](const CommandPtr& record, const RemoteDataBlock& data) {
                       // Both lists grow together: the command and the bytes of one save have the
                       // same index.
                       storedInto.push_back(record);
                       stored.push_back(data);
                     });
    window.resize(700, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  RemoteDataEditor* editor() const { return panel->Editor(); }
  RemoteDataGrid* grid() const { return panel->Editor()->Grid(); }

  // Selects a cell of the grid with the focus in it.
  void Select(int row, int column) {
    grid()->setFocus();
    grid()->setCurrentCell(row, column);
    // Makes sure of what the tests build on: without the focus in the grid, Type() would reach
    // another widget and Leave() would not be a departure.
    QCOMPARE(QApplication::focusWidget(), grid());
  }

  // Both widgets are in one window, so this is the kind of focus change that makes the editor ask.
  void Leave() { elsewhere->setFocus(); }

  QWidget window;
  // Created without a parent; the layout in the constructor passes both widgets to `window`, which
  // then owns and deletes them.
  RemoteDataPanel* panel = new RemoteDataPanel;
  QLineEdit* elsewhere = new QLineEdit;
  // A command to edit, and another.
  static CommandPtr Command(const char* caption) {
    // Held by shared pointer, so the tests can compare which record was stored into and not merely
    // its caption.
    auto record = std::make_shared<TVelmoraCommands>();
    record->Caption = caption;
    return record;
  }
  const CommandPtr power = Command("Power");
  const CommandPtr mute = Command("Mute");

  QStringList questions;
  bool answer = true;
  bool answerLater = false;
  // Filled only when `answerLater` is set. A test answers by calling an entry, and until then the
  // question counts as open.
  std::vector<std::function<void(bool)>> replies;
  std::vector<CommandPtr> storedInto;
  std::vector<RemoteDataBlock> stored;
};

class RemoteDataEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void LoadsFifteenRowsUnderTheirOffsets() {
    RemoteDataEditor editor;
    editor.LoadBinaryView(CountingBlock());
    RemoteDataGrid* grid = editor.Grid();
    QCOMPARE(grid->rowCount(), 15);
    QCOMPARE(grid->columnCount(), 16);
    for (int column = 0; column < 16; ++column) {
      QCOMPARE(grid->horizontalHeaderItem(column)->text(), QString::number(column, 16).toUpper());
    }
    for (int row = 0; row < 15; ++row) {
      // Row headers are the offset of the row's first byte in two digits: "00" for row 0, "10" for
      // row 1, "E0" for row 14.
      QCOMPARE(grid->verticalHeaderItem(row)->text(),
               QString::number(row * 16, 16).toUpper().rightJustified(2, u'0'));
    }
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("00"));
    // Row 10, column 15 is offset 10 * 16 + 15 = 175, or 0xAF.
    QCOMPARE(grid->item(10, 15)->text(), QStringLiteral("AF"));
    QCOMPARE(grid->currentRow(), -1);  // no data cell selected
    QVERIFY(grid->selectedItems().isEmpty());
    QVERIFY(!editor.RemoteDataModified());

    // What AT-SPI reads: a table whose column and row headers are the header texts.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table != nullptr && table->tableInterface() != nullptr);
    QCOMPARE(table->tableInterface()->columnCount(), 16);
    QCOMPARE(table->tableInterface()->columnDescription(10), QStringLiteral("A"));
    QCOMPARE(table->tableInterface()->rowDescription(14), QStringLiteral("E0"));
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("リモコンデータ"));
  }

  void LoadsShortAndEmptyStreams() {
    RemoteDataEditor editor;
    editor.LoadBinaryView(CountingBlock());
    // Only the first byte is given and the other 19 are zero. Twenty bytes fill one row and four
    // cells of a second.
    const std::array<std::uint8_t, 20> shortStream{0xAB};
    editor.LoadBinaryView(shortStream);
    QCOMPARE(editor.Grid()->rowCount(), 2);
    std::vector<std::uint8_t> saved = {0x55};  // appended to, not replaced
    editor.SaveBinaryView(saved);
    // One byte was there before and two whole rows of 16 are added, which makes 33.
    std::vector<std::uint8_t> expected(33, 0);
    expected[0] = 0x55;
    expected[1] = 0xAB;
    QCOMPARE(saved, expected);  // the second row's missing cells count as 0

    editor.LoadBinaryView({});
    QCOMPARE(editor.Grid()->rowCount(), 0);  // only the header row
    saved.clear();
    editor.SaveBinaryView(saved);
    QVERIFY(saved.empty());
  }

  void SavesWhatTheCellsHold() {
    RemoteDataEditor editor;
    const RemoteDataBlock block = CountingBlock();
    editor.LoadBinaryView(block);
    std::vector<std::uint8_t> saved;
    editor.SaveBinaryView(saved);
    QVERIFY(std::equal(saved.begin(), saved.end(), block.begin(), block.end()));

    // Set directly, these texts bypass the filter that typing goes through. Saving must therefore
    // cope with one digit, which counts as the low one, and with empty or non-hexadecimal text,
    // which counts as 0.
    editor.Grid()->item(0, 1)->setText(QStringLiteral("7"));
    editor.Grid()->item(0, 2)->setText(QString());
    editor.Grid()->item(0, 3)->setText(QStringLiteral("ZZ"));
    saved.clear();
    editor.SaveBinaryView(saved);
    QCOMPARE(saved[1], std::uint8_t{0x07});
    QCOMPARE(saved[2], std::uint8_t{0});
    QCOMPARE(saved[3], std::uint8_t{0});
    // The leading zero is added for display only, so the cell itself can hold "7" while "07" is
    // shown.
    QCOMPARE(ShownCellText(QStringLiteral("7")), QStringLiteral("07"));
    QCOMPARE(ShownCellText(QString()), QStringLiteral("00"));
  }

  void DescribesTheSelectedByte_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("status");
    // Row 0, column 10 is offset 10, with 10 * 8 = 80 bits before it; 0xA5 is 10100101.
    QTest::addRow("first row") << 0 << 10 << "A5"
                               << "Address: 010 (0x0A) 80 bits, Bitpattern is [10100101]";
    // 14 * 16 + 15 = 239, and 239 * 8 = 1912. The bits counted are those before the byte, so its
    // own eight are not included.
    QTest::addRow("last byte") << 14 << 15 << "FF"
                               << "Address: 239 (0xEF) 1912 bits, Bitpattern is [11111111]";
    QTest::addRow("one digit") << 1 << 0 << "7"
                               << "Address: 016 (0x10) 128 bits, Bitpattern is [00000111]";
    QTest::addRow("empty") << 0 << 0 << ""
                           << "Address: 000 (0x00) 0 bits, Bitpattern is [00000000]";
  }
  void DescribesTheSelectedByte() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, status);
    RemoteDataEditor editor;
    editor.LoadBinaryView(CountingBlock());
    // The text goes in before the cell is selected, since selecting it is what fills the status
    // line. The line describes what the cell holds now and not the byte that was loaded.
    editor.Grid()->item(row, column)->setText(cell);
    editor.Grid()->setCurrentCell(row, column);
    QCOMPARE(editor.StatusLineText(), status);
    QVERIFY(editor.StatusLine()->isReadOnly());
    QVERIFY(!editor.StatusLine()->accessibleName().isEmpty());
    editor.ClearStatusLine();
    QCOMPARE(editor.StatusLineText(), QString());
  }

  void TakesHexadecimalDigitsOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    // The third digit is dropped and does not push out the first.
    QTest::addRow("upper-cased, two at most") << "abc"
                                              << "AB";
    // A dropped key takes up no place, so the 2 still fits.
    QTest::addRow("others dropped") << "1z2"
                                    << "12";
    QTest::addRow("one digit") << "7"
                               << "7";
    // With no usable key the cell keeps the 5A that was loaded, rather than becoming empty.
    QTest::addRow("nothing taken") << "g"
                                   << "5A";
  }
  void TakesHexadecimalDigitsOnly() {
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    EditorFixture f;
    RemoteDataBlock block{};
    // Offset 17 is row 1, column 1, the cell selected below.
    block[17] = 0x5A;
    f.editor()->LoadBinaryView(block);
    f.Select(1, 1);
    Type(typed);
    // Until this call the typed text may still be in the open cell editor and not in the item.
    f.grid()->CommitEdit();
    QCOMPARE(f.grid()->item(1, 1)->text(), cell);
    QVERIFY(f.editor()->RemoteDataModified());  // even when every key was dropped
  }

  void PaintsHeadersAndBitBars_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("bar");
    QTest::addRow("no bits") << 0x00 << QColor(127, 127, 127);
    // The bar's green starts at 127 and gains 16 for each bit set. 0x81 has two bits, so 127 + 32
    // = 159; all eight bits give 255.
    QTest::addRow("two bits") << 0x81 << QColor(127, 159, 127);
    QTest::addRow("all bits") << 0xFF << QColor(127, 255, 127);
  }
  void PaintsHeadersAndBitBars() {
    QFETCH(int, value);
    QFETCH(QColor, bar);
    RemoteDataEditor editor;
    RemoteDataBlock block{};
    // Offset 18 is row 1, column 2.
    block[18] = static_cast<std::uint8_t>(value);
    editor.LoadBinaryView(block);
    editor.resize(500, 200);
    RemoteDataGrid* grid = editor.Grid();
    // visualItemRect counts from the viewport, while the grabbed picture also contains the frame
    // and the headers, so the rectangle is moved into the grid's coordinates.
    const QRect cell = grid->visualItemRect(grid->item(1, 2))
                           .translated(grid->viewport()->mapTo(grid, QPoint(0, 0)));
    QCOMPARE(cell.width(), grid->CellSize() - 1);  // less the grid line
    // Two pixels below the cell's top lies within the bar; the next check, twelve pixels down,
    // lies outside it and finds the plain background.
    QCOMPARE(PixelAt(grid, cell.topLeft() + QPoint(10, 2)), bar);
    QCOMPARE(PixelAt(grid, cell.topLeft() + QPoint(2, 12)), QColor(Qt::white));
    const QColor headerFill(187, 204, 221);
    const QPoint headerRow = grid->horizontalHeader()->mapTo(grid, QPoint(2, 2));
    QCOMPARE(PixelAt(grid, headerRow), headerFill);
    const QPoint headerColumn = grid->verticalHeader()->mapTo(grid, QPoint(1, 20));
    QCOMPARE(PixelAt(grid, headerColumn), headerFill);
    // Just inside the frame is the corner between the two headers, which must have their colour as
    // well.
    QCOMPARE(PixelAt(grid, QPoint(grid->frameWidth() + 2, grid->frameWidth() + 2)), headerFill);
  }

  void GrowsItsCellsWithTheFont() {
    RemoteDataGrid grid;
    QCOMPARE(grid.CellSize(), 24);
    QFont larger = grid.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    grid.setFont(larger);
    // The cell size follows the font in proportion: 24 * 1.5 = 36. The header sections must follow
    // too, or they would no longer line up with the cells.
    QCOMPARE(grid.CellSize(), 36);
    QCOMPARE(grid.horizontalHeader()->defaultSectionSize(), 36);
  }

  void AsksOnLeavingAndStoresOnYes() {
    EditorFixture f;
    const RemoteDataBlock block = CountingBlock();
    f.editor()->LoadBinaryView(block);
    // The name is passed as CP932 bytes and has to appear in the question as readable Japanese.
    f.editor()->SetEditedCommand(f.power, *ToCp932(QStringLiteral("チャンネル↑")));
    f.Select(0, 0);
    // Not a hexadecimal digit, so no byte changes, but the key still counts as an edit. The
    // question is asked and the same bytes are stored.
    Type(QStringLiteral("g"));
    f.Leave();
    QCOMPARE(f.questions, QStringList{QStringLiteral(
                              "チャンネル↑ のリモコンデータが変更されています。保存しますか？")});
    QCOMPARE(f.stored.size(), std::size_t{1});
    QVERIFY(f.stored[0] == block);  // the same bytes again
    QVERIFY(!f.editor()->RemoteDataModified());
    f.Select(0, 0);
    f.Leave();
    QCOMPARE(f.questions.size(), 1);  // nothing changed since
  }

  void StoresWhatIsBeingTypedWhenLeaving() {
    EditorFixture f;
    f.editor()->LoadBinaryView(CountingBlock());
    f.editor()->SetEditedCommand(f.power, "Power");
    f.Select(2, 3);
    Type(QStringLiteral("7"));  // the cell editor is still open
    f.Leave();
    QCOMPARE(f.stored.size(), std::size_t{1});
    // Row 2, column 3 is offset 35. Its neighbour at 36 keeps its value, so only the typed cell
    // has changed.
    QCOMPARE(f.stored[0][35], std::uint8_t{0x07});
    QCOMPARE(f.stored[0][36], std::uint8_t{36});
  }

  void AsksAgainAfterNo() {
    EditorFixture f;
    f.answer = false;
    f.editor()->LoadBinaryView(CountingBlock());
    f.editor()->SetEditedCommand(f.power, "Power");
    f.Select(0, 0);
    Type(QStringLiteral("1"));
    f.Leave();
    // The No left the edit marked as modified, so coming back and leaving again asks a second time
    // although nothing more was typed.
    f.Select(0, 1);
    f.Leave();
    QCOMPARE(f.questions.size(), 2);
    QVERIFY(f.stored.empty());
    QVERIFY(f.editor()->RemoteDataModified());
    f.editor()->LoadBinaryView(CountingBlock());  // another command: clean again
    f.Select(0, 0);
    f.Leave();
    QCOMPARE(f.questions.size(), 2);
  }

  void AsksNothingWithoutACommandOrInAnotherWindow() {
    EditorFixture f;
    f.editor()->LoadBinaryView(CountingBlock());
    f.Select(0, 0);
    Type(QStringLiteral("1"));
    f.Leave();  // no command selected
    QVERIFY(f.questions.isEmpty());

    // The edit made above is still unsaved, so from here on only the change of window can be the
    // reason for silence.
    f.editor()->SetEditedCommand(f.power, "Power");
    f.Select(0, 0);
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(f.questions.isEmpty());  // the grid keeps its focus within its own window
  }

  void ZeroClearStoresOnlyWhenLeaving() {
    EditorFixture f;
    f.editor()->LoadBinaryView(CountingBlock());
    f.editor()->SetEditedCommand(f.power, "Power");
    QTest::mouseClick(f.panel->ZeroClearButton(), Qt::LeftButton);
    // The button puts the focus into the grid. Without that there would be no later departure from
    // it, and the cleared data would never be asked about.
    QCOMPARE(QApplication::focusWidget(), f.grid());
    QVERIFY(f.editor()->RemoteDataModified());
    // Clearing sets all 240 bytes to zero and keeps the rows, unlike loading an empty stream,
    // which removes them.
    QCOMPARE(f.grid()->rowCount(), 15);
    QCOMPARE(f.grid()->item(14, 15)->text(), QStringLiteral("00"));
    QVERIFY(f.stored.empty());
    f.Leave();
    QCOMPARE(f.stored.size(), std::size_t{1});
    QVERIFY(f.stored[0] == RemoteDataBlock{});
  }

  // Asked on leaving, answered after another command was selected: the answer is about the
  // edit as it was, and stores into the command it was made for.
  void TheAnswerStoresIntoTheCommandTheEditWasMadeFor_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Yes") << true;
    QTest::addRow("No") << false;
  }
  void TheAnswerStoresIntoTheCommandTheEditWasMadeFor() {
    QFETCH(bool, yes);
    EditorFixture f;
    f.answerLater = true;
    const RemoteDataBlock block = CountingBlock();
    f.editor()->SetEditedCommand(f.power, "Power");
    f.editor()->LoadBinaryView(block);
    f.Select(0, 0);
    Type(QStringLiteral("FF"));
    f.Leave();
    QVERIFY(f.editor()->Asking());
    // The selection moves on while the question waits: no second question.
    f.editor()->SetEditedCommand(f.mute, "Mute");
    // Replaces the grid's content while the question about Power is open, so the answer cannot be
    // taken from the cells any more.
    f.editor()->LoadBinaryView(RemoteDataBlock{});
    QCOMPARE(f.questions.size(), 1);
    QVERIFY(f.stored.empty());

    // The reply arrives only now, with Mute selected and its zeros in the grid.
    f.replies.front()(yes);
    QVERIFY(!f.editor()->Asking());
    if (yes) {
      QCOMPARE(f.storedInto, std::vector<CommandPtr>{f.power});
      // Only byte 0 was typed over; the rest must be Power's bytes as loaded and not the zeros now
      // on show.
      RemoteDataBlock expected = block;
      expected[0] = 0xFF;
      QVERIFY(f.stored.front() == expected);
    } else {
      QVERIFY(f.stored.empty());
    }
    QCOMPARE(f.grid()->item(0, 0)->text(), QStringLiteral("00"));  // Mute's, untouched
    // The answer concerns Power only and must not mark Mute's data as edited.
    QVERIFY(!f.editor()->RemoteDataModified());
  }

  // The grid reloaded under an edit nobody was asked about (a scan reset the table while the
  // grid had the focus): the edit is kept aside and asked about, not dropped.
  void AnEditReplacedBeforeTheQuestionIsAskedAbout_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Yes") << true;
    QTest::addRow("No") << false;
  }
  void AnEditReplacedBeforeTheQuestionIsAskedAbout() {
    QFETCH(bool, yes);
    EditorFixture f;
    f.answerLater = true;
    f.editor()->SetEditedCommand(f.power, "Power");
    f.editor()->LoadBinaryView(CountingBlock());
    f.Select(1, 0);
    Type(QStringLiteral("A"));  // still being typed
    // The focus never leaves the grid here: the change of command and the reload alone bring up
    // the question, which still names Power although no command is set any more.
    f.editor()->SetEditedCommand(nullptr, {});
    f.editor()->LoadBinaryView({});
    QCOMPARE(
        f.questions,
        QStringList{QStringLiteral("Power のリモコンデータが変更されています。保存しますか？")});
    f.replies.front()(yes);
    QCOMPARE(f.stored.size(), static_cast<std::size_t>(yes ? 1 : 0));
    if (yes) {
      QCOMPARE(f.storedInto.front(), f.power);
      // Offset 16 is row 1, column 0. The single "A" was still in the cell editor and is saved as
      // 0x0A, so the open edit has to be read before the cells go.
      QCOMPARE(f.stored.front()[16], std::uint8_t{0x0A});
      QCOMPARE(f.stored.front()[17], std::uint8_t{17});
    }
    // After a No the edit is gone with the reload; leaving asks nothing more.
    f.Leave();
    QCOMPARE(f.questions.size(), 1);
  }

  // The program's own question: a message box that leaves the focus change at once, without
  // an event loop of its own, and stores on Yes only.
  void TheMessageBoxAsksWithoutWaiting_data() {
    QTest::addColumn<QString>("ending");
    QTest::addRow("Yes") << "Yes";
    QTest::addRow("No") << "No";
    QTest::addRow("Escape") << "Escape";
    QTest::addRow("the window closed meanwhile") << "closed";
  }
  void TheMessageBoxAsksWithoutWaiting() {
    QFETCH(QString, ending);
    // Held by unique_ptr so that the last row can destroy the window while the question is open.
    auto window = std::make_unique<QWidget>();
    auto* panel = new RemoteDataPanel;
    auto* elsewhere = new QLineEdit;
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(panel);
    layout->addWidget(elsewhere);
    std::vector<RemoteDataBlock> stored;
    QObject::connect(
        panel->Editor(), &RemoteDataEditor::RemoteDataSaveRequested, window.get(),
        [&](const CommandPtr&, const RemoteDataBlock& data) { stored.push_back(data); });
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // SetSaveQuestion is not called here, so the editor asks with its own message box.
    RemoteDataEditor* editor = panel->Editor();
    editor->SetEditedCommand(std::make_shared<TVelmoraCommands>(), "Power");
    editor->LoadBinaryView(CountingBlock());
    editor->Grid()->setFocus();
    editor->Grid()->setCurrentCell(0, 0);
    Type(QStringLiteral("1"));
    elsewhere->setFocus();  // returns with the question open
    auto* box = window->findChild<QMessageBox*>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // Modal to this window only, so other windows remain usable while the question waits.
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(stored.empty());

    // Turns null once the box is deleted, which shows whether it cleans up after itself.
    const QPointer<QMessageBox> watched(box);
    if (ending == u"Yes" || ending == u"No") {
      box->button(ending == u"Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
    } else if (ending == u"Escape") {
      // Closing the box with Escape counts as No.
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      // The box goes with the window, and an unanswered question stores nothing. The test ends
      // here because the editor and the box no longer exist.
      window.reset();
      QVERIFY(!watched);
      QVERIFY(stored.empty());
      return;
    }
    QCOMPARE(stored.size(), static_cast<std::size_t>(ending == u"Yes" ? 1 : 0));
    // Polled, because the box may be deleted only when the event loop runs again after the answer.
    QTRY_VERIFY(!watched);
  }

  void CaptionFlashesAndAsksForTheChart() {
    RemoteDataCaption caption;
    QCOMPARE(caption.text(), QStringLiteral("リモコンデータ"));
    // Taken before the flash, as the colour the caption has to return to.
    const QColor face = caption.BackgroundColor();
    QCOMPARE(face, QPalette().color(QPalette::Button));
    QSignalSpy doubleClicks(&caption, &RemoteDataCaption::DoubleClicked);
    QTest::mouseDClick(&caption, Qt::LeftButton);
    QCOMPARE(doubleClicks.size(), 1);
    caption.Flash();
    QCOMPARE(caption.BackgroundColor(), QColor(255, 255, 0));
    // The caption goes back to its own colour without another call, at most two seconds later.
    QTRY_COMPARE_WITH_TIMEOUT(caption.BackgroundColor(), face, 2000);
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::RemoteDataEditorTest)
#include "remote_data_editor_test.moc"
