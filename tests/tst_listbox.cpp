/*
 * Tests TListBox, a list of string entries with a TSearchBox above a QListView, through its shown
 * window. The helpers in the anonymous namespace build a shown list and read back the rows the
 * view's model holds and selects. The tests can then compare the full entry list (Items, Count,
 * Item) with the filtered rows the user sees. The tests show that the search box filters by
 * case-insensitive substring after trimming, and that its prompt text means no filter. They also
 * show that ItemIndex counts all entries, hidden ones included. Further tests cover deletes,
 * dragging, BeginUpdate/EndUpdate nesting and the search box's click signal.
 */
#include "platform/widgets/TListBox.h"

#include <QListView>
#include <QScrollBar>
#include <QStyleHints>
#include <QtTest>

#include <memory>

namespace {

// shownList uses this as both the prompt and the initial text, so every list starts in prompt
// state and shows all of its entries.
const QString prompt = QStringLiteral("Поиск ...");

// A play list shown in its own window, holding the given entries.
std::unique_ptr<TListBox> shownList(const QStringList &entries)
{
    // A fresh 400×300 top-level window is made for each test; the unique_ptr deletes it at the end
    // of the test.
    auto list = std::make_unique<TListBox>();
    list->resize(400, 300);
    list->SearchBox()->SetPrompt(prompt);
    list->SearchBox()->SetText(prompt);
    list->SetItems(entries);
    list->show();
    // Returns null when the window is not exposed in time, so every caller checks the result with
    // QVERIFY before using it.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    // Activation lets keyboard input in the tests reach the search box or the view.
    list->activateWindow();
    return list;
}

QListView *viewOf(const TListBox &list)
{
    // Takes the first QListView child found; the helpers below all read through it.
    return list.findChild<QListView *>();
}

// The texts of the rows the user sees, top to bottom.
QStringList shownTexts(const TListBox &list)
{
    QStringList texts;
    // Reads the view's model, not Items, so entries hidden by the search are absent and rows come
    // in the order shown.
    const QAbstractItemModel *model = viewOf(list)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

QStringList selectedTexts(const TListBox &list)
{
    // The selection as the view shows it. When a hidden entry is selected this list is empty, even
    // though ItemIndex names that entry.
    QStringList texts;
    for (const QModelIndex &index : viewOf(list)->selectionModel()->selectedIndexes())
        texts << index.data().toString();
    return texts;
}

// row is a row of the view's model, which differs from the entry index once a search hides
// entries.
QPoint rowCentre(const TListBox &list, int row)
{
    QListView *view = viewOf(list);
    return view->visualRect(view->model()->index(row, 0)).center();
}

// numbered(2) gives "/media/track 0.mp3" and "/media/track 1.mp3". Every entry contains "track",
// so that search still shows all of them.
QStringList numbered(int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("/media/track %1.mp3").arg(i);
    return entries;
}

} // namespace

// The play list's entries, selection, search box filtering and dragging.
class TestListBox : public QObject {
    Q_OBJECT
private slots:
    // Rows with typed true enter the text key by key into an emptied box; the others set it by
    // code. Expected lists keep the entries' own order.
    void filtering_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QStringList>("shown");

        const QStringList media = {"/m/a.mp3", "/m/B.MP3", "/m/c.Mp3.avi", "/m/d.wav", "/m/mp4.mp4"};
        // "MP3" matches ".mp3", ".MP3" and ".Mp3.avi" but not "mp4.mp4", and the substring may sit
        // anywhere in the entry.
        QTest::newRow("typed MP3 matches any letter case")
            << media << "MP3" << true << QStringList{"/m/a.mp3", "/m/B.MP3", "/m/c.Mp3.avi"};
        // "mp" also matches "/m/mp4.mp4" and still leaves out "/m/d.wav".
        QTest::newRow("typed text narrows letter by letter")
            << media << "mp" << true << QStringList{"/m/a.mp3", "/m/B.MP3", "/m/c.Mp3.avi", "/m/mp4.mp4"};
        QTest::newRow("empty text shows all") << media << "" << false << media;
        QTest::newRow("blanks only show all") << media << "   " << false << media;
        // The tab, the blanks and the \x01 are trimmed, so the search is "mp3" and the shown rows
        // match the "MP3" row.
        QTest::newRow("blanks and control characters are trimmed")
            << media << "\t mp3 \x01" << false << QStringList{"/m/a.mp3", "/m/B.MP3", "/m/c.Mp3.avi"};
        QTest::newRow("inner blank is part of the search")
            << QStringList{"/m/my song.mp3", "/m/mysong.mp3"} << " My Song " << false
            << QStringList{"/m/my song.mp3"};
        // The no-break space is kept in the search, so no entry contains the searched text.
        QTest::newRow("no-break space is not trimmed")
            << media << QString(QChar(0xA0)) + "mp3" << false << QStringList{};
        QTest::newRow("Cyrillic in any letter case")
            << QStringList{"/m/Песня.mp3", "/m/другое.mp3"} << "пЕСНЯ" << false << QStringList{"/m/Песня.mp3"};
        QTest::newRow("dotted capital I, lowered to two characters")
            << QStringList{"/m/İzmir.mp3", "/m/Izmir.mp3"} << "İZMIR" << false << QStringList{"/m/İzmir.mp3"};
        QTest::newRow("no entry matches") << media << "flac" << true << QStringList{};
        // The prompt text by itself shows everything, even though it appears in no entry.
        QTest::newRow("prompt shows all, though no entry contains it")
            << media << prompt << false << media;
        // Lowering the prompt makes it differ from the prompt, so it is searched and matches
        // nothing.
        QTest::newRow("prompt in lower case is a search")
            << media << prompt.toLower() << false << QStringList{};
    }

    // Text must read back unchanged, with its blanks, even though the filter trims them. Filtering
    // only changes the view's rows, so Items and Count still hold every entry.
    void filtering()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(QStringList, shown);

        auto list = shownList(entries);
        QVERIFY(list);
        TSearchBox *box = list->SearchBox();
        if (typed) {
            // Clearing first removes the prompt, so the typed keys do not land next to it.
            box->SetText(QString());
            box->setFocus();
            QTest::keyClicks(box, text);
        } else {
            box->SetText(text);
        }
        QCOMPARE(box->Text(), text);
        QCOMPARE(shownTexts(*list), shown);
        // Filtering hides entries from view only.
        QCOMPARE(list->Items(), entries);
        QCOMPARE(list->Count(), entries.size());
    }

    // Checks three signs of prompt state together: ShowsPrompt, the "prompt" property and a grey
    // text colour. Putting the prompt text back by code returns to prompt state and shows all
    // entries again.
    void promptIsGreyAndNotASearch()
    {
        auto list = shownList({"/m/a.mp3"});
        QVERIFY(list);
        TSearchBox *box = list->SearchBox();
        QVERIFY(box->ShowsPrompt());
        QCOMPARE(box->property("prompt").toBool(), true);
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::gray));
        box->SetText("a");
        QVERIFY(!box->ShowsPrompt());
        QCOMPARE(box->property("prompt").toBool(), false);
        QVERIFY(box->palette().color(QPalette::Text) != QColor(Qt::gray));
        box->SetText(prompt);
        QVERIFY(box->ShowsPrompt());
        QCOMPARE(shownTexts(*list), QStringList{"/m/a.mp3"});
    }

    // Each row starts from `from` and reaches `to`, either by typing the extra characters or by
    // SetText.
    void everyChangeClearsSelectionAndShowsTop_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("typed");

        QTest::newRow("prompt emptied by code") << prompt << "" << false;
        QTest::newRow("a typed letter") << "" << "1" << true;
        QTest::newRow("search set by code") << "" << "track" << false;
        // After trimming, the filter is the same as before, yet the selection must still clear.
        // The rule is tied to any text change, not only to a change in the shown rows.
        QTest::newRow("same search, trailing blank added") << "track" << "track " << true;
        QTest::newRow("back to the prompt") << "" << prompt << false;
    }

    void everyChangeClearsSelectionAndShowsTop()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, typed);

        // With 300 entries, selecting the last shown row scrolls the view away from its top.
        // Starting from "track" still shows all 300 rows, since every entry contains it, so last
        // is 299.
        auto list = shownList(numbered(300));
        QVERIFY(list);
        list->SearchBox()->SetText(from);
        const int last = shownTexts(*list).size() - 1;
        // Ensures that enough rows are shown for the selection to have scrolled the view.
        QVERIFY(last > 100);
        list->SelectItem(last);
        QCOMPARE(list->ItemIndex(), last);
        QVERIFY(viewOf(*list)->verticalScrollBar()->value() > 0);

        if (typed) {
            list->SearchBox()->setFocus();
            // Types only the missing suffix: "track" to "track " types one blank, and "" to "1"
            // types "1".
            QTest::keyClicks(list->SearchBox(), to.mid(from.size()));
        } else {
            list->SearchBox()->SetText(to);
        }
        QCOMPARE(list->SearchBox()->Text(), to);
        QCOMPARE(list->ItemIndex(), -1);
        QVERIFY(selectedTexts(*list).isEmpty());
        // The view must be back at the top after the change.
        QCOMPARE(viewOf(*list)->verticalScrollBar()->value(), 0);
    }

    // Selection indices refer to the full entry list while the view shows only matching rows.
    void indicesCountHiddenEntries()
    {
        auto list = shownList({"a1", "b2", "c1", "d2", "e1"});
        QVERIFY(list);
        // "2" shows b2 and d2, which are entries 1 and 3.
        list->SearchBox()->SetText("2");
        QCOMPARE(shownTexts(*list), (QStringList{"b2", "d2"}));

        // A click on the second row shown selects entry 3.
        QTest::mouseClick(viewOf(*list)->viewport(), Qt::LeftButton, {}, rowCentre(*list, 1));
        QCOMPARE(list->ItemIndex(), 3);
        QCOMPARE(list->Item(list->ItemIndex()), QString("d2"));

        // A hidden entry can be selected; it is not shown as selected.
        list->SetItemIndex(2);
        QCOMPARE(list->ItemIndex(), 2);
        QVERIFY(selectedTexts(*list).isEmpty());
        // b2 is shown, so selecting it also selects its row in the view.
        list->SelectItem(1);
        QCOMPARE(selectedTexts(*list), QStringList{"b2"});

        // Additions go to the end of all entries and show when they match.
        list->Add("f2");
        list->Add("g1");
        QCOMPARE(list->Count(), 7);
        QCOMPARE(list->Item(5), QString("f2"));
        QCOMPARE(shownTexts(*list), (QStringList{"b2", "d2", "f2"}));
        // Adding after the selected entry leaves ItemIndex at 1.
        QCOMPARE(list->ItemIndex(), 1);

        // Deleting a hidden entry before the selected one keeps the selection on its entry.
        list->Delete(0);
        QCOMPARE(list->ItemIndex(), 0);
        // Deleting a1 at index 0 moves b2 from 1 to 0, and the selection follows it.
        QCOMPARE(list->Item(0), QString("b2"));
        QCOMPARE(selectedTexts(*list), QStringList{"b2"});
        list->Delete(2);   // d2, shown
        QCOMPARE(shownTexts(*list), (QStringList{"b2", "f2"}));
        QCOMPARE(list->Items(), (QStringList{"b2", "c1", "e1", "f2", "g1"}));

        // An empty search shows every entry again, in entry order.
        list->SearchBox()->SetText("");
        QCOMPARE(shownTexts(*list), list->Items());
    }

    // The entries are a to e. For example, with 3 (d) selected, deleting 1 (b) moves d to index 2.
    // With 9 selected, past the end, the index is not shifted by the delete.
    void deleteKeepsSelectionOnItsEntry_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selectedAfter");

        // Five entries throughout.
        QTest::newRow("entry before the selected one") << 3 << 1 << 4 << 2;
        QTest::newRow("entry after the selected one") << 1 << 3 << 4 << 1;
        QTest::newRow("the selected entry") << 2 << 2 << 4 << -1;
        QTest::newRow("nothing selected") << -1 << 0 << 4 << -1;
        // Deleting at -1 or at Count is ignored, so the count stays 5 and the selection stays 2.
        QTest::newRow("index -1 does nothing") << 2 << -1 << 5 << 2;
        QTest::newRow("index Count does nothing") << 2 << 5 << 5 << 2;
        QTest::newRow("selection past the end stays") << 9 << 0 << 4 << 9;
    }

    void deleteKeepsSelectionOnItsEntry()
    {
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(int, count);
        QFETCH(int, selectedAfter);

        const QStringList entries = {"a", "b", "c", "d", "e"};
        auto list = shownList(entries);
        QVERIFY(list);
        list->SetItemIndex(selected);
        // Taken before the delete so it can be checked against the entry the selection lands on;
        // it is empty when selected names no entry.
        const QString selectedText = list->Item(selected);
        list->Delete(deleted);
        QCOMPARE(list->Count(), count);
        QCOMPARE(list->ItemIndex(), selectedAfter);
        // The text is checked only when the index still names an entry; otherwise the view must
        // show no selection.
        if (selectedAfter >= 0 && selectedAfter < count) {
            QCOMPARE(list->Item(selectedAfter), selectedText);
            QCOMPARE(selectedTexts(*list), QStringList{selectedText});
        } else {
            QVERIFY(selectedTexts(*list).isEmpty());
        }
        // No search is set here, so the shown rows must equal Items after every delete.
        QCOMPARE(shownTexts(*list), list->Items());
    }

    void itemIndexEdges()
    {
        auto list = shownList({"a", "b", "c"});
        QVERIFY(list);
        QCOMPARE(list->ItemIndex(), -1);
        list->SetItemIndex(1);
        QCOMPARE(selectedTexts(*list), QStringList{"b"});
        // An index past the end reads back as set, with no entry selected.
        list->SetItemIndex(3);
        QCOMPARE(list->ItemIndex(), 3);
        QVERIFY(selectedTexts(*list).isEmpty());
        // Any index below -1 reads back as -1.
        list->SetItemIndex(-5);
        QCOMPARE(list->ItemIndex(), -1);
        // SelectItem names an entry; any other index changes nothing.
        list->SelectItem(2);
        list->SelectItem(7);
        QCOMPARE(list->ItemIndex(), 2);
        // Item gives an empty string for an index outside the entries, on either side.
        QCOMPARE(list->Item(-1), QString());
        QCOMPARE(list->Item(3), QString());

        // Clear resets the selection to -1, and a later Add does not select anything.
        list->Clear();
        QCOMPARE(list->Count(), 0);
        QCOMPARE(list->ItemIndex(), -1);
        QVERIFY(shownTexts(*list).isEmpty());
        list->Add("x");
        QCOMPARE(list->Items(), QStringList{"x"});
        QCOMPARE(list->ItemIndex(), -1);
    }

    void selectItemScrollsItIntoView()
    {
        // With no search, row and entry indices agree. Row 400 lies far below the first page, and
        // setting index 3 must scroll back up.
        auto list = shownList(numbered(500));
        QVERIFY(list);
        QListView *view = viewOf(*list);
        list->SelectItem(400);
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->model()->index(400, 0))));
        list->SetItemIndex(3);
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->model()->index(3, 0))));
    }

    void userSelectionByClickAndKeys()
    {
        auto list = shownList({"a", "b", "c"});
        QVERIFY(list);
        QListView *view = viewOf(*list);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(*list, 2));
        QCOMPARE(list->ItemIndex(), 2);
        view->setFocus();
        // Up moves the selection from row 2 to row 1, and ItemIndex follows it.
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(list->ItemIndex(), 1);
        // A click on the empty space below the rows keeps the selection.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, view->viewport()->height() - 5));
        QCOMPARE(list->ItemIndex(), 1);
    }

    void doubleClick()
    {
        auto list = shownList({"a", "b", "c"});
        QVERIFY(list);
        // Counts OnDblClick emissions for both double-clicks.
        QSignalSpy spy(list.get(), &TListBox::OnDblClick);
        QListView *view = viewOf(*list);
        QWindow *window = list->windowHandle();
        // mouseDClick is sent to the window handle, whose coordinates are those of the top-level
        // list, so viewport points are mapped to list coordinates.
        const auto at = [&](QPoint viewportPos) { return view->viewport()->mapTo(list.get(), viewportPos); };

        // The double-click selects the entry before the signal arrives.
        int selectedAtSignal = -2;
        connect(list.get(), &TListBox::OnDblClick, this, [&] { selectedAtSignal = list->ItemIndex(); });
        QTest::mouseDClick(window, Qt::LeftButton, {}, at(rowCentre(*list, 1)));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(selectedAtSignal, 1);
        QCOMPARE(list->ItemIndex(), 1);

        // Below the last entry: the signal still comes, the selection stays.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at(QPoint(20, view->viewport()->height() - 5)));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(list->ItemIndex(), 1);
    }

    // gap is the shown row whose top edge receives the drop; a gap equal to the row count means
    // the empty space below the rows. selected is the entry index where the dragged entry ends up.
    // For example, dragging row 1 (b2) to gap 4 (e1) gives a1, c1, d2, b2, e1, with b2 at 3.
    void drag_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("gap");   // row count: the empty space below the rows
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selected");

        QTest::newRow("down below a later entry")
            << "" << 1 << 4 << QStringList{"a1", "c1", "d2", "b2", "e1"} << 3;
        QTest::newRow("up to the top") << "" << 3 << 0 << QStringList{"d2", "a1", "b2", "c1", "e1"} << 0;
        QTest::newRow("into the empty space below")
            << "" << 0 << 5 << QStringList{"b2", "c1", "d2", "e1", "a1"} << 4;
        QTest::newRow("onto its own place") << "" << 2 << 2 << QStringList{"a1", "b2", "c1", "d2", "e1"} << 2;
        // With "1" only a1, c1 and e1 are shown. Moving e1 to the top of the view puts it at the
        // very start of all entries.
        QTest::newRow("filtered, last shown to the top")
            << "1" << 2 << 0 << QStringList{"e1", "a1", "b2", "c1", "d2"} << 0;
        QTest::newRow("filtered, first shown below the last shown")
            << "1" << 0 << 3 << QStringList{"b2", "c1", "d2", "e1", "a1"} << 4;
        // e1 dropped on c1's top edge lands right before c1 in the full list, after the hidden b2.
        QTest::newRow("filtered, between shown entries")
            << "1" << 2 << 1 << QStringList{"a1", "b2", "e1", "c1", "d2"} << 2;
    }

    void drag()
    {
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(int, gap);
        QFETCH(QStringList, order);
        QFETCH(int, selected);

        auto list = shownList({"a1", "b2", "c1", "d2", "e1"});
        QVERIFY(list);
        list->SearchBox()->SetText(search);
        QListView *view = viewOf(*list);
        QWidget *viewport = view->viewport();
        const int rows = view->model()->rowCount();
        // Captured before the drag so that Item(selected) can be checked against it afterwards.
        const QString dragged = shownTexts(*list).at(row);

        QPoint target;
        if (gap < rows) {
            // Two pixels below the gap row's top edge, so the drop point lies inside that row.
            target = view->visualRect(view->model()->index(gap, 0)).topLeft() + QPoint(10, 2);
        } else {
            target = QPoint(10, viewport->height() - 5);
            // Confirms the point lies below the last row, so the row really exercises a drop into
            // empty space.
            QVERIFY(view->visualRect(view->model()->index(rows - 1, 0)).bottom() < target.y());
        }
        const QPoint start = rowCentre(*list, row);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // A short first move towards the target precedes the move to the target itself.
        QTest::mouseMove(viewport, start + QPoint(0, target.y() > start.y() ? 8 : -8));
        QTest::mouseMove(viewport, target);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, target);

        QCOMPARE(list->Items(), order);
        QCOMPARE(list->ItemIndex(), selected);
        QCOMPARE(list->Item(selected), dragged);
        QCOMPARE(selectedTexts(*list), QStringList{dragged});
    }

    // A one-pixel move between press and release leaves the order unchanged and selects row 1, as
    // a click does.
    void shortWiggleIsAClick()
    {
        auto list = shownList({"a", "b", "c"});
        QVERIFY(list);
        QWidget *viewport = viewOf(*list)->viewport();
        const QPoint start = rowCentre(*list, 1);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(1, 1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(1, 1));
        QCOMPARE(list->Items(), (QStringList{"a", "b", "c"}));
        QCOMPARE(list->ItemIndex(), 1);
    }

    void dragNotAllowed()
    {
        auto list = shownList({"a", "b", "c"});
        QVERIFY(list);
        // Dragging is allowed by default; the same press, move and release sequence must leave the
        // order alone once it is turned off.
        QVERIFY(list->AllowDrag());
        list->SetAllowDrag(false);
        QWidget *viewport = viewOf(*list)->viewport();
        const QPoint start = rowCentre(*list, 0);
        const QPoint end = rowCentre(*list, 2);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(0, 8));
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        QCOMPARE(list->Items(), (QStringList{"a", "b", "c"}));
    }

    // Under the "1" search only the matching additions, here n1, appear when the bracket closes.
    void updateBracket_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shownAfter");

        QTest::newRow("unfiltered") << "" << QStringList{"a1", "b2", "n1", "n2", "n3"};
        QTest::newRow("filtered") << "1" << QStringList{"a1", "n1"};
    }

    void updateBracket()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shownAfter);

        auto list = shownList({"a1", "b2"});
        QVERIFY(list);
        list->SearchBox()->SetText(search);
        list->SetItemIndex(0);
        // Counts how often rows appear in the view's model, which shows whether additions were
        // held back.
        QSignalSpy inserted(viewOf(*list)->model(), &QAbstractItemModel::rowsInserted);

        const QStringList shownBefore = shownTexts(*list);
        list->BeginUpdate();
        list->Add("n1");
        list->BeginUpdate();
        list->Add("n2");
        // Closes only the inner bracket, so n2 and then n3 are still held back.
        list->EndUpdate();
        list->Add("n3");
        // The entries are there at once; they are shown at the outermost EndUpdate.
        QCOMPARE(list->Count(), 5);
        QCOMPARE(list->Item(4), QString("n3"));
        QCOMPARE(shownTexts(*list), shownBefore);
        QCOMPARE(inserted.count(), 0);
        // The outermost EndUpdate shows all held-back additions in a single insertion.
        list->EndUpdate();

        QCOMPARE(shownTexts(*list), shownAfter);
        QCOMPARE(inserted.count(), 1);
        // The bracket leaves the selection on a1, both as an index and in the view.
        QCOMPARE(list->ItemIndex(), 0);
        QCOMPARE(selectedTexts(*list), QStringList{"a1"});

        // An unmatched EndUpdate changes nothing; adds are shown at once again.
        list->EndUpdate();
        list->Add("z1");
        // z1 is shown in both rows, since it also matches "1", so the count reaches 2.
        QCOMPARE(inserted.count(), 2);
    }

    void deleteInsideUpdateBracket()
    {
        auto list = shownList({"a", "b"});
        QVERIFY(list);
        // A Delete inside the bracket changes the entries as well. When the bracket closes, the
        // shown rows must match the resulting b, c, d.
        list->BeginUpdate();
        list->Add("c");
        list->Delete(0);
        list->Add("d");
        list->EndUpdate();
        QCOMPARE(list->Items(), (QStringList{"b", "c", "d"}));
        QCOMPARE(shownTexts(*list), list->Items());
    }

    void searchBoxClickAndMenu()
    {
        auto list = shownList({"a"});
        QVERIFY(list);
        TSearchBox *box = list->SearchBox();
        // The search box has no context menu of its own.
        QCOMPARE(box->contextMenuPolicy(), Qt::NoContextMenu);
        // The search box sits above the list view.
        QVERIFY(box->geometry().top() <= viewOf(*list)->geometry().top());
        QSignalSpy clicks(box, &TSearchBox::OnClick);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(clicks.count(), 1);
        // A right click emits no OnClick, so the count stays 1.
        QTest::mouseClick(box, Qt::RightButton, {}, box->rect().center());
        QCOMPARE(clicks.count(), 1);
    }

    void dragModeIsStored()
    {
        // Never shown, since only the stored drag mode is read back; it starts as dmManual.
        TListBox list;
        QCOMPARE(list.DragMode(), dmManual);
        list.SetDragMode(dmAutomatic);
        QCOMPARE(list.DragMode(), dmAutomatic);
        list.SetDragMode(dmManual);
        QCOMPARE(list.DragMode(), dmManual);
    }
};

// Creates the application object and runs every private slot, each with its _data rows.
QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
