/*
 * Tests the play-list window's buttons, keys and search box with Qt Test. init gives each test a
 * fresh Forms fixture that is started, has its timers stopped and shows the list, and cleanup
 * destroys it. A test queues the dialogs' answers on forms_->dialogs before clicking, and the
 * fixture records the questions, messages and open-file requests for comparison. ListBox1->Items
 * is always the whole list, while shownEntries reads the view, which a search may filter.
 * Snapshots compare the whole window state, so each test names exactly the fields that change.
 */
#include "forms.h"
#include "playstate.h"
#include "windowinput.h"

#include "Unit1.h"
#include "Unit2.h"
#include "platform/files/ListFile.h"

#include <QListView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The search box's prompt. A click clears it only when the text matches exactly, letter case
// included.
const QString kPrompt = QStringLiteral("Поиск ...");
const QString kDeleteQuestion = QStringLiteral("Удалить ?");
const QString kClearQuestion = QStringLiteral("Очистить список?");

// Paths "/music/0.mp3" and onward. None of them exist on disk, which is enough for tests that
// never play an entry.
QStringList numbered(int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("/music/%1.mp3").arg(i);
    return entries;
}

// The texts of the rows the play list shows, top to bottom.
QStringList shownEntries()
{
    QStringList texts;
    const QAbstractItemModel *model = PlayState::listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

void clickSearchBox()
{
    QTest::mouseClick(Form2->SearchBox1, Qt::LeftButton);
}

// The player window's state with the play list's selection left out.
QStringList stateApartFromSelection()
{
    return PlayState::changed(PlayState::snapshot(), {QStringLiteral("ItemIndex=any")});
}

} // namespace

// The play-list window's commands: add, delete, clear, search, its keys and
// its exit button.
class TestPlayList : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        forms_ = std::make_unique<Forms>();
        forms_->start();
        PlayState::stopTimers();
        QVERIFY(PlayState::showList());
        // Form2 is activated so that keys sent through WindowInput reach the list window. A test
        // that presses a key on the player window activates Form1 first.
        Form2->activateWindow();
    }

    // The fixture is destroyed after each test, so no window or list state carries into the next
    // one.
    void cleanup() { forms_.reset(); }

    // insertions counts rowsInserted signals. It is 0 when the dialog is cancelled and 1 for a
    // batch of any size. An entry that is already listed is added again, and names are added
    // without checking that the files exist.
    void addAppendsTheChosenFiles_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("insertions");

        const QStringList list{"/music/a.mp3", "/music/b.mp3"};
        QTest::newRow("dialog cancelled") << false << QStringList{} << list << 0;
        QTest::newRow("three files, one already listed, in the dialog's order")
            << true << QStringList{"/music/c.wav", "/music/a.mp3", "/music/d.avi"}
            << list + QStringList{"/music/c.wav", "/music/a.mp3", "/music/d.avi"} << 1;
        QTest::newRow("names are not checked")
            << true << QStringList{"/nowhere/notes.txt"} << list + QStringList{"/nowhere/notes.txt"} << 1;
    }

    void addAppendsTheChosenFiles()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        QFETCH(int, insertions);
        forms_->setList({"/music/a.mp3", "/music/b.mp3"});
        // A selection is made first so that the snapshot can show adding leaves it in place.
        PlayState::clickEntry(1);
        if (confirm)
            forms_->dialogs.queueOpen(chosen);
        else
            forms_->dialogs.queueOpenCancel();
        const QStringList before = PlayState::snapshot();
        QSignalSpy inserted(PlayState::listView()->model(), &QAbstractItemModel::rowsInserted);

        QTest::mouseClick(Form2->bApp, Qt::LeftButton);
        // Each click opens exactly one dialog, which allows several files and offers eight name
        // filters.
        QCOMPARE(forms_->dialogs.openRequests.size(), 1);
        QVERIFY(forms_->dialogs.openRequests[0].multiSelect);
        QCOMPARE(forms_->dialogs.openRequests[0].nameFilters.size(), 8);
        QCOMPARE(Form2->ListBox1->Items(), expected);
        QCOMPARE(shownEntries(), expected);
        // The batch is shown in one go.
        QCOMPARE(inserted.count(), insertions);
        // Selection, state controls, captions and player stay as they were.
        QCOMPARE(PlayState::snapshot(), before);
    }

    // The list file holds one entry per line: a chosen name with a line
    // break in it is left out with a message naming it, the others are
    // added, and after the close the file holds exactly the list.
    void addRefusesNamesWithLineBreaks_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("message");

        const QString why = QStringLiteral(
            "перевод строки (показан как ↵), а в списке воспроизведения каждая запись занимает одну строку.");
        auto one = [&](const QString &shown) {
            return QStringLiteral("Файл «") + shown + QStringLiteral("» не добавлен в список: в его имени есть ") + why;
        };
        const QStringList around{"/music/c.mp3", "/music/d.mp3"};
        QTest::newRow("LF") << QStringList{"/music/c.mp3", "/music/new\nline.mp4", "/music/d.mp3"} << around
                            << one(QStringLiteral("/music/new↵line.mp4"));
        QTest::newRow("CR") << QStringList{"/music/c.mp3", "/music/new\rline.mp4", "/music/d.mp3"} << around
                            << one(QStringLiteral("/music/new↵line.mp4"));
        QTest::newRow("CR LF") << QStringList{"/music/c.mp3", "/music/new\r\nline.mp4", "/music/d.mp3"} << around
                               << one(QStringLiteral("/music/new↵line.mp4"));
        QTest::newRow("break at the end of the name")
            << QStringList{"/music/c.mp3", "/music/c.mp3\n", "/music/d.mp3"} << around
            << one(QStringLiteral("/music/c.mp3↵"));
        QTest::newRow("two refused, none added")
            << QStringList{"/music/a\nb.mp3", "/music/\r.wav"} << QStringList{}
            << QStringLiteral("Эти файлы не добавлены в список: в их именах есть ") + why
                   + QStringLiteral("\n\n«/music/a↵b.mp3»\n«/music/↵.wav»");
        QTest::newRow("none refused: no message") << around << around << QString();
    }

    void addRefusesNamesWithLineBreaks()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        QFETCH(QString, message);
        const QStringList list{"/music/a.mp3", "/music/b.mp3"};
        forms_->setList(list);
        forms_->dialogs.queueOpen(chosen);

        QTest::mouseClick(Form2->bApp, Qt::LeftButton);
        QCOMPARE(Form2->ListBox1->Items(), list + added);
        QCOMPARE(forms_->dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});

        // Closing writes the list file in the home folder. Decoded, it must equal the list plus
        // the accepted names, so a refused name never reaches it.
        forms_->close();
        QCOMPARE(ListFile::decode(forms_->readHome(QStringLiteral("tolvu.listbox.ini"))), list + added);
    }

    void addWhilePlayingKeepsPlayingAndTheCaption()
    {
        const QString a = forms_->media(QStringLiteral("a.mp3"), 60000);
        const QString b = forms_->media(QStringLiteral("b.mp3"), 60000);
        forms_->setList({a, b});
        Form1->PlayEntry(0);
        const QString caption = Form2->Caption();
        QVERIFY(caption.endsWith(QStringLiteral("Играет 1 трек из 2")));
        forms_->engine()->calls.clear();

        forms_->dialogs.queueOpen({QStringLiteral("/music/c.mp3"), QStringLiteral("/music/d.mp3")});
        QTest::mouseClick(Form2->bApp, Qt::LeftButton);
        QCOMPARE(Form2->ListBox1->Count(), 4);
        // The list caption still reads "из 2" although the list now has four entries. Adding does
        // not rewrite it.
        QCOMPARE(Form2->Caption(), caption);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(forms_->engine()->loadedPath(), a);
        QVERIFY(forms_->engine()->calls.isEmpty());
    }

    void addDialogKeepsTheFilterOfTheLastConfirmedChoice()
    {
        // value returns an empty string when selectedFilter is out of range, so the check fails
        // and prints the empty text.
        auto shownFilter = [this](int opening) {
            const OpenFilesRequest &request = forms_->dialogs.openRequests.at(opening);
            return request.nameFilters.value(request.selectedFilter);
        };
        forms_->dialogs.queueOpen({QStringLiteral("/music/x.mp3")}, 6);   // MP3 chosen
        forms_->dialogs.queueOpenCancel();
        forms_->dialogs.queueOpen({QStringLiteral("/music/y.mp3")});

        // Each click takes the next queued answer: confirm with filter 6, then cancel, then
        // confirm.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(Form2->bApp, Qt::LeftButton);
        // The first opening offers the "All" filter. After MP3 was chosen and confirmed, the next
        // opening preselects MP3.
        QVERIFY2(shownFilter(0).startsWith(QStringLiteral("All (")), qPrintable(shownFilter(0)));
        QVERIFY2(shownFilter(1).startsWith(QStringLiteral("MP3 (")), qPrintable(shownFilter(1)));
        // A cancelled dialog leaves the choice as it was.
        QVERIFY2(shownFilter(2).startsWith(QStringLiteral("MP3 (")), qPrintable(shownFilter(2)));
        QCOMPARE(Form2->ListBox1->Items(), QStringList({"/music/x.mp3", "/music/y.mp3"}));
    }

    // In every row iiCheck ends as the entry count before the delete minus two, whatever was
    // selected or held before: 5 gives 3, 3 gives 1, 1 gives -1 and 0 gives -2. The question is
    // asked even on an empty list.
    void deleteAnsweredYes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");   // -1: none
        QTest::addColumn<QString>("iiCheckBefore");
        QTest::addColumn<QString>("iiCheck");

        QTest::newRow("index 1 of five") << 5 << 1 << "0" << "3";
        QTest::newRow("index 1 of five, no current entry before") << 5 << 1 << "iiCheck" << "3";
        QTest::newRow("last of three") << 3 << 2 << "0" << "1";
        QTest::newRow("no selection in five: nothing removed") << 5 << -1 << "4" << "3";
        QTest::newRow("the only entry") << 1 << 0 << "0" << "-1";
        QTest::newRow("empty list: the box is still shown") << 0 << -1 << "iiCheck" << "-2";
    }

    void deleteAnsweredYes()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(QString, iiCheckBefore);
        QFETCH(QString, iiCheck);
        // entries is changed below into the expected list.
        QStringList entries = numbered(count);
        forms_->setList(entries);
        if (selected >= 0)
            PlayState::clickEntry(selected);
        Form2->iiCheck->setText(iiCheckBefore);
        const QStringList before = stateApartFromSelection();
        forms_->dialogs.queueYes();

        QTest::mouseClick(Form2->bDel, Qt::LeftButton);
        QCOMPARE(forms_->dialogs.confirmations, QStringList{kDeleteQuestion});
        if (selected >= 0)
            entries.removeAt(selected);
        QCOMPARE(Form2->ListBox1->Items(), entries);
        QCOMPARE(shownEntries(), entries);
        QCOMPARE(stateApartFromSelection(),
                 PlayState::changed(before, {QStringLiteral("iiCheck=") + iiCheck}));
    }

    // Any answer other than Yes leaves the list and the state as they were.
    void deleteAnsweredOtherwiseChangesNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(mrNo);
        QTest::newRow("box closed") << int(mrCancel);
    }

    void deleteAnsweredOtherwiseChangesNothing()
    {
        QFETCH(int, answer);
        forms_->setList(numbered(5));
        PlayState::clickEntry(1);
        const QStringList before = PlayState::snapshot();
        forms_->dialogs.queueConfirm(answer);

        QTest::mouseClick(Form2->bDel, Qt::LeftButton);
        QCOMPARE(forms_->dialogs.confirmations, QStringList{kDeleteQuestion});
        QCOMPARE(Form2->ListBox1->Items(), numbered(5));
        QCOMPARE(PlayState::snapshot(), before);
    }

    void deletingThePlayingEntryKeepsItPlaying()
    {
        const QString a = forms_->media(QStringLiteral("a.mp3"), 60000);
        const QString b = forms_->media(QStringLiteral("b.mp3"), 60000);
        forms_->setList({a, b});
        Form1->PlayEntry(0);
        forms_->engine()->calls.clear();
        forms_->dialogs.queueYes();

        QTest::mouseClick(Form2->bDel, Qt::LeftButton);
        QCOMPARE(Form2->ListBox1->Items(), QStringList{b});
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(forms_->engine()->loadedPath(), a);
        // The engine receives no call: the loaded file keeps playing although its entry is gone.
        QVERIFY(forms_->engine()->calls.isEmpty());
    }

    void trackEndingWhileTheDeleteBoxIsOpen()
    {
        const QString a = forms_->media(QStringLiteral("a.mp3"), 60000);
        const QString b = forms_->media(QStringLiteral("b.mp3"), 60000);
        const QString c = forms_->media(QStringLiteral("c.mp3"), 60000);
        forms_->setList({a, b, c});
        Form1->PlayEntry(0);
        // While the box is open the track ends and the 1 s timer moves on.
        forms_->dialogs.queueYes([this] {
            forms_->engine()->finish();
            Form1->Timer2Timer(Form1->Timer2);
        });

        QTest::mouseClick(Form2->bDel, Qt::LeftButton);
        // Yes deleted the entry selected when the answer came: the new one.
        QCOMPARE(Form2->ListBox1->Items(), QStringList({a, c}));
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(forms_->engine()->loadedPath(), b);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    }

    // Unlike delete, clear asks nothing when the list is empty.
    void clearOnAnEmptyListAsksNothing()
    {
        QTest::mouseClick(Form2->bErase, Qt::LeftButton);
        QVERIFY(forms_->dialogs.confirmations.isEmpty());
    }

    void clearAnsweredNoChangesNothing()
    {
        forms_->setList(numbered(3));
        PlayState::clickEntry(2);
        const QStringList before = PlayState::snapshot();
        forms_->dialogs.queueNo();
        QTest::mouseClick(Form2->bErase, Qt::LeftButton);
        QCOMPARE(forms_->dialogs.confirmations, QStringList{kClearQuestion});
        QCOMPARE(Form2->ListBox1->Items(), numbered(3));
        QCOMPARE(PlayState::snapshot(), before);
    }

    void clearAnsweredYesKeepsTheIndicesAndThePlaying()
    {
        const QString a = forms_->media(QStringLiteral("a.mp3"), 60000);
        const QString b = forms_->media(QStringLiteral("b.mp3"), 60000);
        forms_->setList({a, b});
        Form1->PlayEntry(1);
        const QStringList before = stateApartFromSelection();
        forms_->dialogs.queueYes();

        QTest::mouseClick(Form2->bErase, Qt::LeftButton);
        QCOMPARE(forms_->dialogs.confirmations, QStringList{kClearQuestion});
        QCOMPARE(Form2->ListBox1->Count(), 0);
        QVERIFY(shownEntries().isEmpty());
        // iiCheck and nextRL still name entry 1; the player goes on.
        QCOMPARE(stateApartFromSelection(), before);
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("1"));
        QCOMPARE(forms_->engine()->loadedPath(), b);
    }

    void clickIntoTheSearchBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");

        QTest::newRow("the prompt is emptied") << kPrompt << QString();
        QTest::newRow("the prompt in lower case stays") << QStringLiteral("поиск ...") << QStringLiteral("поиск ...");
        QTest::newRow("typed text stays") << QStringLiteral("song") << QStringLiteral("song");
    }

    void clickIntoTheSearchBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        forms_->setList({"/music/song.mp3", "/music/other.wav"});
        Form2->SearchBox1->setText(text);

        clickSearchBox();
        QCOMPARE(Form2->SearchBox1->text(), after);
        // An emptied search removes the filter. Every entry is shown again and nothing is
        // selected.
        if (after.isEmpty()) {
            QCOMPARE(shownEntries(), Form2->ListBox1->Items());
            QCOMPARE(Form2->ListBox1->ItemIndex(), -1);
        }
    }

    void typingFiltersInAnyLetterCaseAndEscapeShowsAll()
    {
        const QStringList entries{"/music/Song.MP3", "/music/video.mp4", "/music/other.mp3",
                                  "/music/Mp3Album/track.wav", "/music/none.wav"};
        forms_->setList(entries);
        clickSearchBox();
        WindowInput::type(Form2, QStringLiteral("MP3"));
        QCOMPARE(Form2->SearchBox1->text(), QStringLiteral("MP3"));
        // The match is a substring anywhere in the path, ignoring letter case, so the folder name
        // "Mp3Album" matches.
        QCOMPARE(shownEntries(),
                 QStringList({"/music/Song.MP3", "/music/other.mp3", "/music/Mp3Album/track.wav"}));
        QCOMPARE(Form2->ListBox1->ItemIndex(), -1);

        // An entry picked among the shown ones, then Esc in the search box.
        PlayState::clickEntry(1);
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);
        clickSearchBox();
        // Esc in the search box clears the text, shows all entries and drops the selection. In a
        // normal window the list window stays open.
        WindowInput::key(Form2, Qt::Key_Escape);
        QCOMPARE(Form2->SearchBox1->text(), QString());
        QCOMPARE(shownEntries(), entries);
        QCOMPARE(Form2->ListBox1->ItemIndex(), -1);
        QVERIFY(Form2->isVisible());
    }

    void escapeInThePlayListWindow_data()
    {
        QTest::addColumn<bool>("inSearchBox");
        QTest::addColumn<bool>("fullScreen");

        QTest::newRow("in the list, normal window: the window stays") << false << false;
        QTest::newRow("in the list, full screen: the window hides") << false << true;
        QTest::newRow("in the search box, normal window: the window stays") << true << false;
        QTest::newRow("in the search box, full screen: the window hides") << true << true;
    }

    void escapeInThePlayListWindow()
    {
        QFETCH(bool, inSearchBox);
        QFETCH(bool, fullScreen);
        forms_->setList(numbered(3));
        clickSearchBox();
        // Typing "1" leaves only "/music/1.mp3" shown.
        WindowInput::type(Form2, QStringLiteral("1"));
        if (!inSearchBox)
            PlayState::clickEntry(0);
        Form1->fScreen->setChecked(fullScreen);
        QSignalSpy closed(Form2, &TForm::Closed);

        WindowInput::key(Form2, Qt::Key_Escape);
        // Esc hides the list window only in full screen, and then Closed is emitted once. Only Esc
        // in the search box clears the text. The list, and the list box's manual drag mode, stay
        // the same.
        QCOMPARE(Form2->isVisible(), !fullScreen);
        QCOMPARE(closed.count(), fullScreen ? 1 : 0);
        QCOMPARE(Form2->SearchBox1->text(), inSearchBox ? QString() : QStringLiteral("1"));
        QCOMPARE(Form2->ListBox1->DragMode(), dmManual);
        QCOMPARE(Form2->ListBox1->Items(), numbered(3));
    }

    void f12HidesThePlayListAndThePlayerShowsItAgain()
    {
        forms_->setList(numbered(2));
        clickSearchBox();
        WindowInput::type(Form2, QStringLiteral("1"));
        WindowInput::key(Form2, Qt::Key_F12);
        QVERIFY(!Form2->isVisible());

        Form1->activateWindow();
        WindowInput::key(Form1, Qt::Key_F12);
        // F12 on the player window shows the list window again, with the list and the search text
        // kept.
        QVERIFY(Form2->isVisible());
        // Hiding keeps the list and the search text.
        QCOMPARE(Form2->ListBox1->Items(), numbered(2));
        QCOMPARE(Form2->SearchBox1->text(), QStringLiteral("1"));
    }

    void exitButtonHidesWithoutClosing()
    {
        forms_->setList(numbered(2));
        PlayState::clickEntry(1);
        QSignalSpy closed(Form2, &TForm::Closed);
        // The exit button hides the window without emitting Closed. bList then shows it again with
        // the same list and selection.
        QTest::mouseClick(Form2->bExit, Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(closed.count(), 0);
        QVERIFY(Form1->isVisible());

        Form1->bListClick(Form1->bList);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->ListBox1->Items(), numbered(2));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    }

private:
    // This fixture belongs to the current test only. init creates it and cleanup destroys it.
    std::unique_ptr<Forms> forms_;
};

QTEST_MAIN(TestPlayList)
#include "tst_playlist.moc"
