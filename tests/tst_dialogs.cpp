/*
 * A Qt Test suite for the player's dialog layer. It checks that pipe-separated filter text is
 * parsed into Qt name filters, and that TOpenDialog keeps its filter index and files across
 * openings, both under ScriptedDialogs, which records each request and answers from a queue, and
 * with Qt's real widget file dialog. It also checks the message boxes' look, answers and event
 * handling. Tests that show a real modal dialog call whenModalOpens before the blocking call, so a
 * polling timer can drive the dialog from inside its modal loop. main builds the player's
 * TApplication under an English locale before running the slots in declaration order.
 */
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TApplication.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Filter text as the player writes it: description and pattern list alternate between pipes, and
// patterns inside a list are separated by semicolons, giving eight description/pattern pairs.
const QString mediaFilter = QStringLiteral(
    "AVI (*.avi)|*.avi|All (*.avi;*.wmv;*.mp4;*.m4v;*.mov;*.wma;*.mp3;*.wav)|*.avi;*.wmv;*.mp4;*.m4v;*.mov;"
    "*.wma;*.mp3;*.wav|WMV (*.wmv)|*.wmv|MP4 (*.mp4;*.m4v)|*.mp4;*.m4v|QuickTime (*.mov)|*.mov|WMA (*.wma)|"
    "*.wma|MP3 (*.mp3)|*.mp3|WAV (*.wav)|*.wav");

// The same eight filters in the form Qt's file dialog shows them, with spaces instead of
// semicolons inside the parentheses, in the same order as in mediaFilter.
const QStringList shownFilters = {
    "AVI (*.avi)", "All (*.avi *.wmv *.mp4 *.m4v *.mov *.wma *.mp3 *.wav)", "WMV (*.wmv)",
    "MP4 (*.mp4 *.m4v)", "QuickTime (*.mov)", "WMA (*.wma)", "MP3 (*.mp3)", "WAV (*.wav)"};

// Runs act on the next modal dialog of type T once it is open.
template <typename T>
void whenModalOpens(std::function<void(T *)> act)
{
    // Parented to the application so the timer outlives the calling scope; the blocking Execute
    // that follows runs the event loop in which it fires.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // activeModalWidget can be a different dialog type or none yet, so the cast filters out
        // everything but T and the poll simply tries again on the next tick.
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The dialog can become the modal widget before it is shown; acting on it then would
            // resize or read it before its layout exists.
            if (!dialog->isVisible())
                return;
            // Stopped before act runs, so the nested event loops act may start (qWait, QTRY_*)
            // cannot fire this timer again and run act a second time.
            poll->deleteLater();
            poll->stop();
            act(dialog);
        }
    });
    // Polls every 20 ms until a matching visible dialog appears; there is no timeout, so a test
    // whose dialog never opens waits on its own Execute.
    poll->start(20);
}

} // namespace

// Takes the addresses handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Slot name given as a string to QDesktopServices::setUrlHandler; it records every URL it
    // receives, in order.
    void open(const QUrl &url) { urls << url; }
};

// The open dialog's filters and filter index, and the Qt message boxes.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The same widget dialog on every desktop, and under Xvfb without a portal.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // One row per filter in mediaFilter: its zero-based index, the description as written, and the
    // patterns split at semicolons.
    void mediaFilterText_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("patterns");

        QTest::newRow("AVI") << 0 << "AVI (*.avi)" << QStringList{"*.avi"};
        QTest::newRow("All")
            << 1 << "All (*.avi;*.wmv;*.mp4;*.m4v;*.mov;*.wma;*.mp3;*.wav)"
            << QStringList{"*.avi", "*.wmv", "*.mp4", "*.m4v", "*.mov", "*.wma", "*.mp3", "*.wav"};
        QTest::newRow("WMV") << 2 << "WMV (*.wmv)" << QStringList{"*.wmv"};
        QTest::newRow("MP4") << 3 << "MP4 (*.mp4;*.m4v)" << QStringList{"*.mp4", "*.m4v"};
        QTest::newRow("QuickTime") << 4 << "QuickTime (*.mov)" << QStringList{"*.mov"};
        QTest::newRow("WMA") << 5 << "WMA (*.wma)" << QStringList{"*.wma"};
        QTest::newRow("MP3") << 6 << "MP3 (*.mp3)" << QStringList{"*.mp3"};
        QTest::newRow("WAV") << 7 << "WAV (*.wav)" << QStringList{"*.wav"};
    }

    void mediaFilterText()
    {
        QFETCH(int, index);
        QFETCH(QString, description);
        QFETCH(QStringList, patterns);

        // The parsed description keeps its semicolons; only QtNameFilter turns the list inside the
        // parentheses into the space-separated form of shownFilters.
        const QList<FileFilter> filters = ParseFilterText(mediaFilter);
        QCOMPARE(filters.size(), 8);
        QCOMPARE(filters[index].description, description);
        QCOMPARE(filters[index].patterns, patterns);
        QCOMPARE(QtNameFilter(filters[index]), shownFilters[index]);
    }

    // Edge cases of the parser: each row gives the filter text and the full list of Qt name
    // filters expected from it.
    void otherFilterTexts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");

        // When the description holds no pattern list, QtNameFilter appends the patterns in
        // parentheses.
        QTest::newRow("description without patterns in it")
            << "Movies|*.avi;*.mkv" << QStringList{"Movies (*.avi *.mkv)"};
        QTest::newRow("other text in parentheses is kept")
            << "Old (1999)|*.avi" << QStringList{"Old (1999) (*.avi)"};
        // A parenthesised list that differs from the patterns is not replaced: the real patterns
        // are appended after it.
        QTest::newRow("description listing other patterns is kept")
            << "Video (*.avi)|*.mkv" << QStringList{"Video (*.avi) (*.mkv)"};
        // "Rest" has no pattern part after it, so only one pair is produced.
        QTest::newRow("trailing description without patterns is dropped")
            << "AVI|*.avi|Rest" << QStringList{"AVI (*.avi)"};
        QTest::newRow("empty text has no filters") << "" << QStringList{};
    }

    void otherFilterTexts()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QStringList names;
        for (const FileFilter &f : ParseFilterText(filter))
            names << QtNameFilter(f);
        QCOMPARE(names, shown);
    }

    // Drives TOpenDialog through ScriptedDialogs, which returns queued answers and records each
    // open request's name filters, selected filter and multi-select flag.
    void filterIndexAcrossOpenings()
    {
        ScriptedDialogs dialogs;
        TOpenDialog dialog;
        dialog.MultiSelect = true;
        dialog.Filter = mediaFilter;

        // The first opening shows the second filter.
        dialogs.queueOpen({"/m/a.mp3", "/m/b.mp3"}, 6);
        QVERIFY(dialog.Execute());
        QCOMPARE(dialogs.openRequests.last().nameFilters, shownFilters);
        QCOMPARE(dialogs.openRequests.last().selectedFilter, 1);
        QVERIFY(dialogs.openRequests.last().multiSelect);
        QCOMPARE(dialog.Files, (QStringList{"/m/a.mp3", "/m/b.mp3"}));
        // FileName follows the first of the returned files.
        QCOMPARE(dialog.FileName, QString("/m/a.mp3"));
        QCOMPARE(dialog.FilterIndex, 6);

        // The confirmed filter opens the next time; a cancel keeps it.
        dialogs.queueOpenCancel();
        // A cancel returns false and leaves FilterIndex and Files as the last confirmed opening
        // set them.
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialogs.openRequests.last().selectedFilter, 6);
        QCOMPARE(dialog.FilterIndex, 6);
        QCOMPARE(dialog.Files, (QStringList{"/m/a.mp3", "/m/b.mp3"}));

        dialogs.queueOpen({"/m/c.avi"}, 0);
        // Reassigning the same filter text does not reset the index: the request still opens on
        // filter 6, while the answer then moves FilterIndex to 0.
        dialog.Filter = mediaFilter;
        QVERIFY(dialog.Execute());
        QCOMPARE(dialogs.openRequests.last().selectedFilter, 6);
        QCOMPARE(dialog.FilterIndex, 0);
        QCOMPARE(dialog.Files, QStringList{"/m/c.avi"});

        // An index outside the filters opens with the first one.
        dialog.FilterIndex = 8;
        dialogs.queueOpenCancel();
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialogs.openRequests.last().selectedFilter, 0);
        QCOMPARE(dialog.FilterIndex, 8);
    }

    void realFileDialog_data()
    {
        QTest::addColumn<bool>("multiSelect");
        QTest::addColumn<QString>("typed");        // empty: cancel
        QTest::addColumn<QString>("chosenFilter"); // empty: leave the filter shown
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("filterIndex");

        // Selecting "MP3 (*.mp3)" is shownFilters[6], so FilterIndex becomes 6.
        QTest::newRow("one file, MP3 filter chosen")
            << false << "b.mp3" << "MP3 (*.mp3)" << QStringList{"b.mp3"} << 6;
        // The dialog shows filter 1 on opening and nothing changes it, so FilterIndex ends as 1;
        // the files keep the order in which they were typed, not sorted.
        QTest::newRow("two files in the typed order, first filter kept")
            << true << "\"c.avi\" \"b.mp3\"" << "" << QStringList{"c.avi", "b.mp3"} << 1;
        // The AVI filter is chosen but the dialog is rejected, so the choice is not kept and
        // FilterIndex stays at the opening's 1.
        QTest::newRow("cancelled") << false << "" << "AVI (*.avi)" << QStringList{} << 1;
    }

    void realFileDialog()
    {
        QFETCH(bool, multiSelect);
        QFETCH(QString, typed);
        QFETCH(QString, chosenFilter);
        QFETCH(QStringList, files);
        QFETCH(int, filterIndex);

        // Empty files are enough: the widget dialog only needs them to exist so the typed names
        // resolve to real paths.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *name : {"a.avi", "b.mp3", "c.avi"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        TOpenDialog dialog;
        dialog.Filter = mediaFilter;
        dialog.MultiSelect = multiSelect;
        QStringList filtersShown;
        QString filterAtOpening;
        // Record what the dialog offered before anything changes it, then point it at the
        // temporary folder and either reject it or type names and press Return as a user would.
        whenModalOpens<QFileDialog>([&](QFileDialog *fileDialog) {
            filtersShown = fileDialog->nameFilters();
            filterAtOpening = fileDialog->selectedNameFilter();
            fileDialog->setDirectory(dir.path());
            if (!chosenFilter.isEmpty())
                fileDialog->selectNameFilter(chosenFilter);
            if (typed.isEmpty()) {
                fileDialog->reject();
                return;
            }
            // "fileNameEdit" is the object name of the line edit inside Qt's widget dialog; if it
            // cannot be found the dialog is rejected, and the comparisons that follow report the
            // mismatch.
            auto *nameEdit = fileDialog->findChild<QLineEdit *>("fileNameEdit");
            if (!nameEdit) {
                fileDialog->reject();
                return;
            }
            // With multiSelect, several names are typed as quoted strings separated by spaces, the
            // form the widget dialog accepts.
            nameEdit->setText(typed);
            QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        const bool confirmed = dialog.Execute();

        QCOMPARE(filtersShown, shownFilters);
        // Every opening here starts on the "All" filter, whatever the row chooses later.
        QCOMPARE(filterAtOpening, shownFilters[1]);
        QCOMPARE(confirmed, !files.isEmpty());
        QStringList expected;
        for (const QString &name : files)
            expected << QDir(dir.path()).absoluteFilePath(name);
        QCOMPARE(dialog.Files, expected);
        // value(0) gives an empty string when the list is empty, so a cancel expects an empty
        // FileName.
        QCOMPARE(dialog.FileName, expected.value(0));
        QCOMPARE(dialog.FilterIndex, filterIndex);
    }

    // Qt's own dialog in Russian whatever the environment's locale (the test
    // runs under an English one): every column wide enough for its texts,
    // the whole dialog within a 1366x768 screen.
    void fileDialogShowsEveryColumnInRussian()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Альбом")));
        QFile big(dir.filePath(QStringLiteral("большой концерт 2026.wav")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 11800000 bytes / 1048576 is about 11.253, which the Russian locale formats as "11,25
        // MiB".
        QVERIFY(big.resize(11800000));
        big.close();
        QFile small(dir.filePath(QStringLiteral("b.mp3")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        // 24460 bytes / 1024 is about 23.887, shown as "23,89 KiB".
        small.write(QByteArray(24460, 'x'));
        small.close();
        // Guards the precondition set by main: the Russian texts must come from the application,
        // not from the environment.
        QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));

        TOpenDialog dialog;
        dialog.Filter = mediaFilter;
        QString title;
        QSize size;
        QStringList failures;
        QMap<QString, QStringList> rows;
        whenModalOpens<QFileDialog>([&](QFileDialog *fileDialog) {
            title = fileDialog->windowTitle();
            size = fileDialog->frameGeometry().size();
            fileDialog->setDirectory(dir.path());
            // "treeView" is the detail view inside Qt's widget dialog; without it no column can be
            // measured, so the failure is recorded and the dialog is closed.
            auto *view = fileDialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!view) {
                failures << "no detail view";
                fileDialog->reject();
                return;
            }
            const QModelIndex root = view->rootIndex();
            // The folder is read asynchronously; its three entries (one folder, two files) must be
            // listed before any column is measured.
            QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(root), 3, 10000);
            const auto unfitted = [view] {
                QStringList found;
                const QAbstractItemView *items = view;
                QHeaderView *header = view->header();
                // Columns 1 to 3 hold size, type and date; a column fails when either its cells'
                // or its header's size hint is wider than the section.
                for (int column = 1; column < 4; ++column) {
                    if (items->sizeHintForColumn(column) > header->sectionSize(column)
                        || header->sectionSizeHint(column) > header->sectionSize(column))
                        found << QStringLiteral("column %1 is %2 px, needs %3")
                                     .arg(column)
                                     .arg(header->sectionSize(column))
                                     .arg(std::max(items->sizeHintForColumn(column), header->sectionSizeHint(column)));
                }
                // A horizontal scroll range above zero means the sections together are wider than
                // the viewport.
                if (view->horizontalScrollBar()->maximum() > 0)
                    found << "the columns do not fit the view";
                return found;
            };
            // The columns are fitted once the folder is read.
            QStringList last;
            const QDeadlineTimer deadline(10000);
            // Measures every 20 ms until nothing is unfitted or 10 seconds pass; only the last
            // result is reported, so a layout that settles in time passes.
            while (!(last = unfitted()).isEmpty() && !deadline.hasExpired())
                QTest::qWait(20);
            failures << last;
            for (int row = 0; row < 3; ++row) {
                QStringList texts;
                for (int column = 0; column < 4; ++column)
                    texts << view->model()->index(row, column, root).data().toString();
                // Rows are keyed by the name column, so the checks below do not depend on the
                // view's sort order.
                rows.insert(texts[0], texts);
            }
            fileDialog->reject();
        });
        QVERIFY(!dialog.Execute());

        QCOMPARE(failures, QStringList());
        QCOMPARE(title, QStringLiteral("Толву.Плеер"));
        // Within 1366 px wide and 40 px short of 768 px high; the width and height are printed on
        // failure.
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 40, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(size.width() >= 900);

        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
        QCOMPARE(rows.size(), 3);
        const QStringList folder = rows.value(QStringLiteral("Альбом"));
        // The size column is empty for a folder.
        QCOMPARE(folder.value(1), QString());
        QCOMPARE(folder.value(2), QStringLiteral("Папка"));
        const QStringList wav = rows.value(QStringLiteral("большой концерт 2026.wav"));
        QCOMPARE(wav.value(1), russian.formattedDataSize(11800000));
        // A fixed string as well as the locale call, so the decimal comma and the unit text are
        // both checked.
        QCOMPARE(wav.value(1), QStringLiteral("11,25 MiB"));
        const QStringList mp3 = rows.value(QStringLiteral("b.mp3"));
        QCOMPARE(mp3.value(1), QStringLiteral("23,89 KiB"));
        // The desktop's own name of the type, in Russian.
        QVERIFY2(mp3.value(2).contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(mp3.value(2)));
        // Every row's date column must read as day.month.year hours:minutes.
        for (const QStringList &texts : {folder, wav, mp3})
            QVERIFY2(date.match(texts.value(3)).hasMatch(), qPrintable(texts.value(3)));
    }

    // The size the user gives the dialog holds for the next opening of
    // either open dialog in the run.
    void fileDialogKeepsTheUsersSize()
    {
        // One size per opening, in order: the first, then the second dialog, then the first dialog
        // again.
        QList<QSize> sizes;
        const QSize usersSize(1100, 700);
        TOpenDialog first;
        first.Filter = mediaFilter;
        TOpenDialog second;
        second.Filter = mediaFilter;
        second.MultiSelect = true;

        whenModalOpens<QFileDialog>([&](QFileDialog *fileDialog) {
            sizes << fileDialog->size();
            fileDialog->resize(usersSize);
            fileDialog->reject();
        });
        QVERIFY(!first.Execute());
        whenModalOpens<QFileDialog>([&](QFileDialog *fileDialog) {
            sizes << fileDialog->size();
            fileDialog->reject();
        });
        QVERIFY(!second.Execute());
        whenModalOpens<QFileDialog>([&](QFileDialog *fileDialog) {
            sizes << fileDialog->size();
            fileDialog->reject();
        });
        QVERIFY(!first.Execute());

        QCOMPARE(sizes.size(), 3);
        // The size on the first opening differs from the one set here, so the two later checks can
        // only pass if the resize was kept.
        QVERIFY(sizes[0] != usersSize);
        // The second TOpenDialog is another instance, so the size is shared between instances, not
        // held per dialog object.
        QCOMPARE(sizes[1], usersSize);
        QCOMPARE(sizes[2], usersSize);
    }

    void boxesAreThePlayers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("buttons");

        // Each row: which Dialogs call to make, the resource icon the box must show, and the
        // number of buttons.
        QTest::newRow("information box") << "message" << ":/icons/messageinformation.svg" << 1;
        QTest::newRow("confirmation box") << "confirmation" << ":/icons/messagequestion.svg" << 2;
        QTest::newRow("error box") << "error" << ":/icons/messagecritical.svg" << 1;
    }

    // Every box is titled with the product's name, wide enough for a title
    // bar to show it, with the player's own icon and buttons of text alone.
    void boxesAreThePlayers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, icon);
        QFETCH(int, buttons);

        QString title;
        int width = 0;
        bool iconIsOurs = false;
        QStringList buttonTexts;
        int buttonIcons = 0;
        bool textFits = false;
        // Everything is measured while the box is open and then the first button closes it, so the
        // blocking call below returns.
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            width = box->width();
            // The label shows its whole text: nothing is cut at its right
            // end or below it.
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            const QRect area = label ? label->contentsRect() : QRect();
            // The text is wrapped into the label's contents rectangle; if the rectangle it needs
            // is wider or taller than that, part of the text is cut.
            const QRect needed = label ? label->fontMetrics().boundingRect(area, Qt::TextWordWrap, label->text())
                                       : QRect();
            textFits = label && needed.width() <= area.width() && needed.height() <= area.height()
                       && box->rect().contains(label->geometry());
            const QPixmap shown = box->iconPixmap();
            // The resource icon is rendered at the shown pixmap's logical size and pixel ratio so
            // the two images can be compared pixel by pixel.
            const QPixmap ours = QIcon(icon).pixmap(shown.deviceIndependentSize().toSize(), shown.devicePixelRatio());
            iconIsOurs = !shown.isNull() && shown.toImage() == ours.toImage();
            for (QAbstractButton *button : box->buttons()) {
                buttonTexts << button->text();
                // Counts the buttons that carry an icon; the test expects none.
                buttonIcons += !button->icon().isNull();
            }
            box->buttons().first()->click();
        });
        if (kind == "message")
            Dialogs().ShowMessage("Файл /home/user/Музыка/missing.mp3 не найден.");
        else if (kind == "confirmation")
            Dialogs().MessageDialog("Удалить ?", [](int) {});
        else
            Dialogs().ShowError("boom");

        QCOMPARE(title, QStringLiteral("Толву.Плеер"));
        QVERIFY2(width >= 280, qPrintable(QString::number(width)));
        QVERIFY(textFits);
        QVERIFY(iconIsOurs);
        QCOMPARE(buttonTexts.size(), buttons);
        QCOMPARE(buttonIcons, 0);
        if (kind == "confirmation")
            QCOMPARE(buttonTexts, (QStringList{"&Да", "&Нет"}));
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");

        QTest::newRow("Yes button") << "yes" << int(mrYes);
        QTest::newRow("No button") << "no" << int(mrNo);
        QTest::newRow("Enter presses the default No") << "enter" << int(mrNo);
        QTest::newRow("Escape") << "escape" << int(mrNo);
        QTest::newRow("closed without a button") << "done" << int(mrCancel);
    }

    void confirmation()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);

        // A shown, active window stands in for the player's main window, with a 10 ms timer whose
        // ticks prove its events keep running while the box is open.
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);

        QString text;
        int ticksWhileOpen = 0;
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            QVERIFY(box->button(QMessageBox::Yes));
            QVERIFY(box->button(QMessageBox::No));
            QCOMPARE(box->buttons().size(), 2);
            // No is the default button, so Return answers No.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            // The window's timers go on while the box is open.
            const int before = ticks;
            // Waits until at least three ticks arrive after the box opened, which can only happen
            // if the modal loop delivers the window's timer events.
            QTRY_VERIFY(ticks >= before + 3);
            ticksWhileOpen = ticks - before;
            if (answer == "yes")
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else if (answer == "no")
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            else if (answer == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->done(0);
        });

        QStringList events;
        // The callback's entry is expected before "returned", so MessageDialog calls its callback
        // before it returns.
        Dialogs().MessageDialog("Удалить ?", [&](int r) { events << QString("answer %1").arg(r); });
        events << "returned";

        QCOMPARE(text, QString("Удалить ?"));
        QVERIFY(ticksWhileOpen >= 3);
        QCOMPARE(events, (QStringList{QString("answer %1").arg(result), "returned"}));
    }

    void informationBox()
    {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            // The single button of the information box is the Yes button, so clicking it closes
            // the box.
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        Dialogs().ShowMessage("Файл /m/x.mp3 не найден.");
        QCOMPARE(text, QString("Файл /m/x.mp3 не найден."));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, 1);
    }

    // A path of a megabyte, as a list entry can hold: the box keeps the
    // whole text and shows its beginning and its end.
    void informationBoxWithAVeryLongPath()
    {
        // The text is over a million characters: a slash, a million 'a's, then "/end.mp3".
        const QString name = "/" + QString(1000000, QChar('a')) + "/end.mp3";
        const QString message = "Файл " + name + " не найден.";
        QString text;
        QString shown;
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            for (QLabel *label : box->findChildren<QLabel *>()) {
                // Only a visible label starting with the message's beginning counts as the text
                // shown to the user.
                if (label->isVisible() && label->text().startsWith("Файл /aaa"))
                    shown = label->text();
            }
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        Dialogs().ShowMessage(message);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(text, message);
        QVERIFY2(shown.endsWith("aaa/end.mp3 не найден."), qPrintable(shown.right(40)));
        // The shown text is cut to under 10000 characters while box->text() keeps all of it.
        QVERIFY2(shown.size() < 10000, QByteArray::number(shown.size()));
        // Six seconds and more when the whole text is laid out.
        QVERIFY2(elapsed < 5000, QByteArray::number(elapsed));
    }

    void errorBox()
    {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            icon = box->icon();
            // The first button is clicked without naming its role, so this test does not fix which
            // standard button the error box uses.
            box->buttons().first()->click();
        });
        Dialogs().ShowError("boom");
        QCOMPARE(text, QString("boom"));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void urlGoesToTheDesktop()
    {
        UrlCatcher catcher;
        // Routes https URLs to the catcher's open slot, so nothing leaves the test process.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        Dialogs().OpenUrl("https://example.org/путь");
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // otherwise leave a handler pointing at a destroyed local object.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://example.org/путь")});
    }

    void scriptedServiceIsInstalledForItsLifetime()
    {
        {
            ScriptedDialogs dialogs;
            // While it exists, the scripted service is the object Dialogs() returns.
            QCOMPARE(&Dialogs(), static_cast<DialogService *>(&dialogs));
            // Only one Yes is queued: the first confirmation gets mrYes and the second, with
            // nothing queued, gets mrNo.
            dialogs.queueYes();
            QList<int> results;
            Dialogs().MessageDialog("?", [&](int r) { results << r; });
            Dialogs().MessageDialog("??", [&](int r) { results << r; });
            QCOMPARE(results, (QList<int>{mrYes, mrNo}));
            QCOMPARE(dialogs.confirmations, (QStringList{"?", "??"}));
        }
        // After the scripted service goes out of scope, Dialogs() returns another service.
        QVERIFY(!dynamic_cast<ScriptedDialogs *>(&Dialogs()));
    }
};

// The dialogs under the player's application object: its style, its
// translations and its locale, in an English environment.
int main(int argc, char *argv[])
{
    // Set before the application object exists, so the system locale it reads is en_US, which
    // fileDialogShowsEveryColumnInRussian checks.
    qputenv("LC_ALL", "en_US.UTF-8");
    // A custom main instead of QTEST_MAIN, so the dialogs run under the player's TApplication with
    // its style, translations and locale.
    TApplication app(argc, argv);
    TestDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialogs.moc"
