/*
 * Runs the player's start and close handlers against a scratch home folder and checks the settings
 * and list files they read and write. Most tests build a Forms fixture, seed files with writeHome,
 * call start() to run the show handler, inspect controls through observed(), and may then call
 * close() and read the files back with readHome. LANG is recorded once, set to an English locale
 * before every test and restored at the end, because the volume is parsed and written in the
 * locale's decimal form. The helpers build expected byte images: a UTF-8 byte-order mark followed
 * by lines, or UTF-16 text behind its own mark.
 */
#include "forms.h"

#include "Unit1.h"
#include "Unit2.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/widgets/TApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QtTest>

#include <stdexcept>
#include <unistd.h>

// The settings file and the list file: what the player window's show handler
// reads or creates at start, and what its close handler writes.
namespace {

// Names relative to the fixture's home folder, as taken by readHome, writeHome and homeFile; the
// failure tests also expect them as the tail of the full paths in error messages.
const QString SettingsName = QStringLiteral("tolvu.settings.ini");
const QString ListName = QStringLiteral("tolvu.listbox.ini");
// The three-byte UTF-8 byte-order mark: UTF-8 files written by close begin with it, and an empty
// list is saved as exactly these three bytes.
const QByteArray Bom("\xEF\xBB\xBF");

// A settings file as the first start creates it, after the byte-order mark.
QByteArray defaultSettings(const QByteArray &volume)
{
    // The volume is passed in so it matches the locale's decimal form, for example "0.5" under
    // en_US and "0,5" under ru_RU. This image has no Last key, while a file rewritten by close
    // does.
    return "[Form]\nTop=248\nLeft=384\n\n[List]\nTop=242\nLeft=467\nRepeat=0\nShuffle=0\nVolume="
           + volume + "\nPos=0\n\n";
}

// Encodes text as UTF-16 and puts the matching mark in front: FF FE for little-endian, FE FF for
// big-endian. For example, "/m" little-endian gives FF FE 2F 00 6D 00.
QByteArray utf16(const QString &text, bool littleEndian)
{
    // An encoder made with only the encoding and no flags writes no mark, so the mark is prepended
    // by hand below.
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    const QByteArray bytes = encoder(text);
    return (littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + bytes;
}

// Five entries, so indexes 0 to 4 are valid: the rows on Last use this list to test both ends of
// that range.
const QStringList FiveEntries{"/m/one.mp3", "/m/two.mp3", "/m/three.mp3", "/m/four.mp3", "/m/five.mp3"};

// Writes the mark, then each entry followed by a line break, the last one included. An empty list
// gives the mark alone, which is also what a first start writes; {"/m/a"} gives the mark plus
// "/m/a\n".
QByteArray listBytes(const QStringList &entries)
{
    QByteArray bytes = Bom;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + '\n';
    return bytes;
}

// What the start made of a control, as text.
QString observed(const QString &control)
{
    // Joins three values: iiCheck's text, nextRL's text and the selected index. When nothing is
    // restored the labels keep their design texts and the index is -1, giving "iiCheck nextRL -1";
    // restoring Last=2 gives "2 2 2".
    if (control == u"current")
        return Form2->iiCheck->text() + u' ' + Form1->nextRL->text() + u' '
               + QString::number(Form2->ListBox1->ItemIndex());
    if (control == u"showHint")
        return Form1->showHint->text();
    if (control == u"Repeat")
        return Form2->cRepeat->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (control == u"Shuffle")
        return Form2->cShuffle->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (control == u"Volume")
        return QString::number(Form1->VolumeBar->Value());
    if (control == u"Form1.Top")
        return QString::number(Form1->Top());
    if (control == u"Form1.Left")
        return QString::number(Form1->Left());
    if (control == u"Form2.Top")
        return QString::number(Form2->Top());
    if (control == u"Form2.Left")
        return QString::number(Form2->Left());
    if (control == u"bPrevious")
        return Form1->bPrevious->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    // A misspelt control name returns a text that no expected value equals, so a bad data row
    // fails instead of passing.
    return QStringLiteral("unknown control ") + control;
}

// The message of the error the show handler raises, empty when it raises none.
QString showError()
{
    // The show handler is called directly rather than through a window show, so its exception
    // reaches this block. Only std::runtime_error is caught; any other exception leaves the
    // helper.
    try {
        Form1->FormShow(nullptr);
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

bool hardLink(const QString &from, const QString &to)
{
    // POSIX link() gives the file a second name for the same data and returns 0 on success. A
    // rewrite in place would change what the second name reads; replacing the file by a rename
    // leaves the second name holding the old bytes.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Records whether LANG was set at all and its value, so the end of the run can tell a variable
    // that was unset from one that was set to an empty value.
    void initTestCase()
    {
        hadLang_ = qEnvironmentVariableIsSet("LANG");
        oldLang_ = qgetenv("LANG");
    }
    // Runs before every test function and before every data row, so a row that changes LANG does
    // not carry the change into the next row.
    void init() { qputenv("LANG", "en_US.UTF-8"); }
    void cleanupTestCase()
    {
        if (hadLang_)
            qputenv("LANG", oldLang_);
        else
            qunsetenv("LANG");
    }

    // The locale decides the decimal separator of the default volume: a comma under ru_RU with or
    // without a codeset, and a point under en_US or with LANG unset.
    void firstStartCreatesBothFiles_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("volume");
        QTest::newRow("English locale") << QByteArray("en_US.UTF-8") << QByteArray("0.5");
        QTest::newRow("Russian locale") << QByteArray("ru_RU.UTF-8") << QByteArray("0,5");
        QTest::newRow("locale without codeset") << QByteArray("ru_RU") << QByteArray("0,5");
        QTest::newRow("LANG unset") << QByteArray() << QByteArray("0.5");
    }
    void firstStartCreatesBothFiles()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, volume);
        // The "LANG unset" row carries a null QByteArray, which is checked here so that it unsets
        // the variable instead of setting it to an empty value.
        if (lang.isNull())
            qunsetenv("LANG");
        else
            qputenv("LANG", lang);
        Forms forms;
        forms.start();

        // With neither file present, the start creates the list file as the mark alone and the
        // settings file as the mark plus the default keys.
        QCOMPARE(forms.readHome(ListName), Bom);
        QCOMPARE(forms.readHome(SettingsName), Bom + defaultSettings(volume));

        // Without a settings file the main window is centred. The two-pixel tolerance allows the
        // centre of an odd-sized frame to round either way.
        QCOMPARE(Form1->Position(), TForm::TFormPosition::DesktopCenter);
        const QPoint centre = Form1->frameGeometry().center();
        const QPoint screen = Form1->screen()->availableGeometry().center();
        QVERIFY2((centre - screen).manhattanLength() <= 2, "centred on the desktop");
        // Nothing was restored, so the labels keep their design texts and no list entry is
        // selected.
        QCOMPARE(observed("current"), QStringLiteral("iiCheck nextRL -1"));
        QCOMPARE(Form1->showHint->text(), QStringLiteral("showHint"));
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
        QCOMPARE(observed("bPrevious"), QStringLiteral("disabled"));
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер "));
    }

    void settingsPresentListMissing()
    {
        // Pos=700 is restored into showHint and Repeat=1 ticks cRepeat. Last=0 restores nothing,
        // because index 0 is out of range when the list is empty. Since a settings file exists,
        // the window keeps the Default position and is not centred.
        Forms forms;
        const QByteArray settings = "[List]\nRepeat=1\nPos=700\nLast=0\n";
        forms.writeHome(SettingsName, settings);
        forms.start();

        QCOMPARE(forms.readHome(ListName), Bom);
        // The start leaves the settings file as it was: it adds no mark and no missing keys.
        QCOMPARE(forms.readHome(SettingsName), settings);   // reading leaves it untouched
        QCOMPARE(Form1->Position(), TForm::TFormPosition::Default);
        QVERIFY(Form2->cRepeat->isChecked());
        QCOMPARE(Form1->showHint->text(), QStringLiteral("700"));
        QCOMPARE(observed("current"), QStringLiteral("iiCheck nextRL -1"));
        QCOMPARE(observed("bPrevious"), QStringLiteral("disabled"));
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер "));
    }

    // Each row seeds a settings file and a list, then names one control and the text observed()
    // must give for it after the start.
    void startReadsSettings_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        const QByteArray en = "en_US.UTF-8";
        const QByteArray ru = "ru_RU.UTF-8";
        const QStringList none;

        // The current entry: iiCheck, nextRL and the selected index.
        QTest::newRow("Last 2 of five selects the third") << en << QByteArray("[List]\nLast=2\n") << FiveEntries << "current" << "2 2 2";
        QTest::newRow("Last 4 of five selects the last") << en << QByteArray("[List]\nLast=4\n") << FiveEntries << "current" << "4 4 4";
        QTest::newRow("Last missing restores the first") << en << QByteArray("[List]\nPos=0\n") << FiveEntries << "current" << "0 0 0";
        QTest::newRow("Last abc restores the first") << en << QByteArray("[List]\nLast=abc\n") << FiveEntries << "current" << "0 0 0";
        QTest::newRow("Last 5 of five restores nothing") << en << QByteArray("[List]\nLast=5\n") << FiveEntries << "current" << "iiCheck nextRL -1";
        QTest::newRow("Last -1 restores nothing") << en << QByteArray("[List]\nLast=-1\n") << FiveEntries << "current" << "iiCheck nextRL -1";
        QTest::newRow("Last 0 of an empty list restores nothing") << en << QByteArray("[List]\nLast=0\n") << none << "current" << "iiCheck nextRL -1";

        // The resume position.
        QTest::newRow("Pos missing gives 0") << en << QByteArray("[List]\nLast=0\n") << none << "showHint" << "0";
        QTest::newRow("Pos abc gives 0") << en << QByteArray("[List]\nPos=abc\n") << none << "showHint" << "0";
        QTest::newRow("Pos 61500") << en << QByteArray("[List]\nPos=61500\n") << none << "showHint" << "61500";
        QTest::newRow("Pos beyond 32 bits gives 0") << en << QByteArray("[List]\nPos=2147483648\n") << none << "showHint" << "0";
        QTest::newRow("Pos without value gives 0") << en << QByteArray("[List]\nPos\n") << none << "showHint" << "0";

        // Booleans are integers: not 0 is true, no integer is the default.
        QTest::newRow("Repeat true reads as unticked") << en << QByteArray("[List]\nRepeat=true\n") << none << "Repeat" << "0";
        QTest::newRow("Repeat 2 reads as ticked") << en << QByteArray("[List]\nRepeat=2\n") << none << "Repeat" << "1";
        QTest::newRow("Shuffle 1 reads as ticked") << en << QByteArray("[List]\nShuffle=1\n") << none << "Shuffle" << "1";

        // Window positions, hexadecimal included.
        QTest::newRow("Top 0x10 reads as 16") << en << QByteArray("[Form]\nTop=0x10\n") << none << "Form1.Top" << "16";
        QTest::newRow("Left $20 reads as 32") << en << QByteArray("[Form]\nLeft=$20\n") << none << "Form1.Left" << "32";
        QTest::newRow("Form Top missing gives 248") << en << QByteArray("[Form]\nLeft=10\n") << none << "Form1.Top" << "248";
        QTest::newRow("List Top 0X1f reads as 31") << en << QByteArray("[List]\nTop=0X1f\n") << none << "Form2.Top" << "31";
        QTest::newRow("List Left missing gives 467") << en << QByteArray("[List]\nTop=1\n") << none << "Form2.Left" << "467";

        // The volume slider, in the locale's decimal form.
        QTest::newRow("Volume 0.25 under en_US") << en << QByteArray("[List]\nVolume=0.25\n") << none << "Volume" << "0.25";
        QTest::newRow("Volume 0,5 under en_US gives 0") << en << QByteArray("[List]\nVolume=0,5\n") << none << "Volume" << "0";
        QTest::newRow("Volume 0,25 under ru_RU") << ru << QByteArray("[List]\nVolume=0,25\n") << none << "Volume" << "0.25";
        QTest::newRow("Volume 0.5 under ru_RU gives 0") << ru << QByteArray("[List]\nVolume=0.5\n") << none << "Volume" << "0";
        QTest::newRow("Volume missing gives 0") << en << QByteArray("[List]\nPos=1\n") << none << "Volume" << "0";

        // How lines are read.
        QTest::newRow("section and key in lower case") << en << QByteArray("[list]\nrepeat=1\n") << none << "Repeat" << "1";
        QTest::newRow("section and key in upper case") << en << QByteArray("[FORM]\nTOP=100\n") << none << "Form1.Top" << "100";
        QTest::newRow("blanks around names and values") << en << QByteArray("  [ List ]  \n\t Pos  =  42 \t\n") << none << "showHint" << "42";
        QTest::newRow("CR LF line ends") << en << QByteArray("[List]\r\nPos=7\r\n") << none << "showHint" << "7";
        QTest::newRow("a repeated section is skipped") << en << QByteArray("[List]\nPos=5\n[list]\nPos=7\n") << none << "showHint" << "5";
        QTest::newRow("a key before any section is skipped") << en << QByteArray("Pos=9\n[List]\n") << none << "showHint" << "0";
        QTest::newRow("a commented key is skipped") << en << QByteArray("[List]\n;Pos=9\n") << none << "showHint" << "0";

        // The start disables bPrevious only when the list is empty; with entries it leaves the
        // button as designed.
        QTest::newRow("bPrevious disabled with an empty list") << en << QByteArray("[List]\n") << none << "bPrevious" << "disabled";
        QTest::newRow("bPrevious left enabled with entries") << en << QByteArray("[List]\n") << FiveEntries << "bPrevious" << "enabled";
    }
    // Both files are always written, the list from the row's entries, so every row also checks
    // that the list loads unchanged.
    void startReadsSettings()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, entries);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        qputenv("LANG", lang);
        Forms forms;
        forms.writeHome(SettingsName, settings);
        forms.writeHome(ListName, listBytes(entries));
        forms.start();
        QCOMPARE(observed(control), expected);
        QCOMPARE(Form2->ListBox1->Items(), entries);
    }

    // The windows' positions are saved as they are at close, except where
    // the program cannot know them: a native Wayland client is told nothing
    // of where its windows are, and then the saved ones stay as they were.
    void windowPositionsRestored_data()
    {
        // SetPlatformNameForTesting makes the program treat the given name as its platform; an
        // empty name clears that setting.
        QTest::addColumn<QString>("platform");   // empty: the one the test runs on
        QTest::addColumn<bool>("saved");
        QTest::newRow("X11") << QString() << true;
        QTest::newRow("native Wayland") << QStringLiteral("wayland") << false;
        QTest::newRow("native Wayland, EGL") << QStringLiteral("wayland-egl") << false;
    }
    void windowPositionsRestored()
    {
        QFETCH(QString, platform);
        QFETCH(bool, saved);
        SetPlatformNameForTesting(platform);
        // A failed QCOMPARE returns early from the test, and the guard still clears the override
        // so later tests see the real platform.
        auto realPlatform = qScopeGuard([] { SetPlatformNameForTesting(QString()); });
        Forms forms;
        // Top is the y coordinate and Left the x coordinate, so the main window is expected at
        // (200, 150) and the list window at (350, 300).
        forms.writeHome(SettingsName, "[Form]\nTop=150\nLeft=200\n\n[List]\nTop=300\nLeft=350\n");
        forms.start();
        // Retries the comparison until the window reaches its place or the wait times out, because
        // placing a shown window is not immediate.
        QTRY_COMPARE(Form1->pos(), QPoint(200, 150));
        // The list window stays hidden at start; it gets its restored position when it is first
        // shown.
        QVERIFY(!Form2->isVisible());

        // The play-list window takes its restored place at its first showing.
        Form1->bListClick(Form1->bList);
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(Form2->pos(), QPoint(350, 300));

        // The windows are moved so that a save is visible. On X11 close writes 160/220 and
        // 310/360; on native Wayland the values read at start, 150/200 and 300/350, are written
        // back.
        Form1->move(220, 160);
        Form2->move(360, 310);
        Form2->cRepeat->setChecked(true);
        forms.close();
        // Splitting on line breaks leaves the mark joined to the first line, so the first expected
        // element is Bom + "[Form]". The empty fourth line separates the two sections.
        const QList<QByteArray> lines = forms.readHome(SettingsName).split('\n');
        if (saved) {
            QCOMPARE(lines.mid(0, 4), (QList<QByteArray>{Bom + "[Form]", "Top=160", "Left=220", ""}));
            QCOMPARE(lines.mid(4, 3), (QList<QByteArray>{"[List]", "Top=310", "Left=360"}));
        } else {
            QCOMPARE(lines.mid(0, 4), (QList<QByteArray>{Bom + "[Form]", "Top=150", "Left=200", ""}));
            QCOMPARE(lines.mid(4, 3), (QList<QByteArray>{"[List]", "Top=300", "Left=350"}));
        }
        // The other settings are saved all the same.
        QVERIFY2(lines.contains("Repeat=1"), forms.readHome(SettingsName).constData());
    }

    void closeWritesSettings_data()
    {
        // A null QByteArray means that no settings file exists at start. A null QString means that
        // the control keeps the text the start gave it.
        QTest::addColumn<QByteArray>("settings");   // null: none at start
        QTest::addColumn<QString>("showHint");      // null: as the start left it
        QTest::addColumn<QString>("nextRL");
        QTest::addColumn<QByteArray>("line");
        const QByteArray present = "[List]\nPos=100\nLast=1\n";
        const QString asStarted;

        // With no settings file, showHint and nextRL keep their design texts. These texts are not
        // integers, so close writes them as 0.
        QTest::newRow("Pos 0 from the design text showHint") << QByteArray() << asStarted << asStarted << QByteArray("Pos=0");
        QTest::newRow("Last 0 from the design text nextRL") << QByteArray() << asStarted << asStarted << QByteArray("Last=0");
        QTest::newRow("Pos as restored") << present << asStarted << asStarted << QByteArray("Pos=100");
        QTest::newRow("Pos set to showHint by hand") << present << "showHint" << asStarted << QByteArray("Pos=0");
        QTest::newRow("Last set to nextRL by hand") << present << asStarted << "nextRL" << QByteArray("Last=0");
        QTest::newRow("Pos from a pause") << present << "61500" << asStarted << QByteArray("Pos=61500");
        QTest::newRow("Last from navigation") << present << asStarted << "2" << QByteArray("Last=2");
        // A value too large for 32 bits is clamped to 2147483647 when written, while the same
        // value when read at start gives 0.
        QTest::newRow("Pos beyond 32 bits is held at the largest")
            << present << "3000000000" << asStarted << QByteArray("Pos=2147483647");
        // The volume goes through single precision: the nearest float to 0.45 is 0.449999988079071
        // to fifteen significant digits, and that text is what close writes.
        QTest::newRow("Volume narrowed to single precision")
            << QByteArray("[List]\nVolume=0.45\n") << asStarted << asStarted << QByteArray("Volume=0.449999988079071");
        // Booleans are written back as 1 or 0, whatever integer or text they were read from.
        QTest::newRow("Repeat 2 written as 1") << QByteArray("[List]\nRepeat=2\n") << asStarted << asStarted << QByteArray("Repeat=1");
        QTest::newRow("Shuffle written as 0") << QByteArray("[List]\nShuffle=true\n") << asStarted << asStarted << QByteArray("Shuffle=0");
    }
    void closeWritesSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, showHint);
        QFETCH(QString, nextRL);
        QFETCH(QByteArray, line);
        Forms forms;
        if (!settings.isNull())
            forms.writeHome(SettingsName, settings);
        // Three entries make Last=1 from the present file and Last=2 from navigation valid
        // indexes.
        forms.writeHome(ListName, listBytes({"/m/a", "/m/b", "/m/c"}));
        forms.start();
        if (!showHint.isNull())
            Form1->showHint->setText(showHint);
        if (!nextRL.isNull())
            Form1->nextRL->setText(nextRL);
        // kNull is given a known text first, so the check after close shows that the close handler
        // sets it to "null".
        Form1->kNull->setText(QStringLiteral("kNull"));
        forms.close();
        QCOMPARE(Form1->kNull->text(), QStringLiteral("null"));
        const QList<QByteArray> lines = forms.readHome(SettingsName).split('\n');
        QVERIFY2(lines.contains(line), forms.readHome(SettingsName).constData());
    }

    // What the settings file held beyond the player's own keys survives a
    // close; comments, blank lines and stray lines do not.
    void closeRewritesSettingsKeepingOthers()
    {
        // Traced through the close: the comment line, the stray line and the blank line are
        // dropped. The section and key names keep their spelling, with blanks trimmed. The [Extra]
        // section is kept, and so are its '=' inside a value and its line without '='. CRs are
        // removed. Missing player keys are appended to [List] as Repeat, Shuffle, Pos, Last. The
        // repeated [FORM] section is dropped, and each section ends with a blank line.
        Forms forms;
        forms.writeHome(SettingsName,
                        "; player settings\n"
                        "stray=before any section\n"
                        "[form]\n"
                        "\n"
                        "top=100\n"
                        "  LEFT = 120\n"
                        "[Extra]\n"
                        "name = value with = inside\n"
                        "a line without equals\n"
                        "[List]\n"
                        "Top=130\r\n"
                        "Left=140\r\n"
                        "Volume=0.25\n"
                        "[FORM]\n"
                        "Top=999\n");
        forms.start();
        // The window is at x=120 from "  LEFT = 120" and y=100 from "top=100"; the Top=999 in the
        // repeated [FORM] section is ignored.
        QCOMPARE(Form1->pos(), QPoint(120, 100));
        forms.close();
        // Volume=0.25 comes back unchanged because 0.25 is exact in single precision, unlike the
        // 0.45 in closeWritesSettings.
        QCOMPARE(forms.readHome(SettingsName),
                 Bom
                     + "[form]\ntop=100\nLEFT=120\n\n"
                       "[Extra]\nname=value with = inside\na line without equals\n\n"
                       "[List]\nTop=130\nLeft=140\nVolume=0.25\nRepeat=0\nShuffle=0\nPos=0\nLast=0\n\n");
    }

    void settingsRemovedWhileRunningAreNotCreatedAgain()
    {
        // If the settings file is deleted while the program runs, close neither recreates it nor
        // reports an error, and the list is still saved.
        Forms forms;
        forms.start();
        QVERIFY(QFile::remove(forms.homeFile(SettingsName)));
        Form2->ListBox1->Add(QStringLiteral("/m/a"));
        forms.close();
        QVERIFY(!QFileInfo::exists(forms.homeFile(SettingsName)));
        QCOMPARE(forms.readHome(ListName), listBytes({"/m/a"}));
        QVERIFY(forms.dialogs.errors.isEmpty());
    }

    // On reading, LF, CR LF and CR all end a line, the final line break and the mark are optional,
    // and empty lines in the middle and surrounding blanks are kept as they are. On writing, close
    // uses LF after every entry and a mark, except that UTF-16 files stay UTF-16 in the same byte
    // order.
    void listFileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("written");
        const QStringList ab{"/m/a", "/m/b"};
        const QByteArray abWritten = Bom + "/m/a\n/m/b\n";

        QTest::newRow("LF") << QByteArray(Bom + "/m/a\n/m/b\n") << ab << abWritten;
        QTest::newRow("CR LF") << QByteArray(Bom + "/m/a\r\n/m/b\r\n") << ab << abWritten;
        QTest::newRow("CR") << QByteArray(Bom + "/m/a\r/m/b\r") << ab << abWritten;
        QTest::newRow("no final line break") << QByteArray(Bom + "/m/a\n/m/b") << ab << abWritten;
        QTest::newRow("no byte-order mark") << QByteArray("/m/a\n/m/b\n") << ab << abWritten;
        QTest::newRow("empty line in the middle")
            << QByteArray(Bom + "/m/a\n\n/m/b\n") << QStringList{"/m/a", "", "/m/b"} << QByteArray(Bom + "/m/a\n\n/m/b\n");
        QTest::newRow("blanks kept")
            << QByteArray(Bom + "  /m/a b \t\n") << QStringList{"  /m/a b \t"} << QByteArray(Bom + "  /m/a b \t\n");
        QTest::newRow("Cyrillic names")
            << QByteArray(Bom + "/м/Песня.mp3\n") << QStringList{"/м/Песня.mp3"} << QByteArray(Bom + "/м/Песня.mp3\n");
        // An empty file loads no entries, and close still writes the list, so the file comes back
        // as the mark alone.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << Bom;
        QTest::newRow("byte-order mark alone") << Bom << QStringList{} << Bom;
        QTest::newRow("UTF-16 LE")
            << utf16("/m/a\r\n/м/б", true) << QStringList{"/m/a", "/м/б"} << utf16("/m/a\n/м/б\n", true);
        QTest::newRow("UTF-16 BE")
            << utf16("/m/a\r\n/м/б", false) << QStringList{"/m/a", "/м/б"} << utf16("/m/a\n/м/б\n", false);
    }
    void listFileRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, written);
        Forms forms;
        forms.writeHome(ListName, file);
        forms.start();
        QCOMPARE(Form2->ListBox1->Items(), entries);
        // The start reads the list without rewriting it, not even to add a mark or change the line
        // ends.
        QCOMPARE(forms.readHome(ListName), file);   // reading leaves it untouched
        forms.close();
        QCOMPARE(forms.readHome(ListName), written);
    }

    // Each file keeps its encoding at close, and UTF-8 without a mark gains one. Keys that were
    // present keep their order; the missing [List] keys follow them, and a [Form] section with its
    // defaults comes after. Volume is 0 because the key was missing.
    void settingsEncodingRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");
        // Missing keys take their defaults at start; the close adds them.
        const QString read = QStringLiteral("[List]\r\nRepeat=1\r\nPos=7\r\n");
        const QString rewritten = QStringLiteral("[List]\nRepeat=1\nPos=7\nTop=242\nLeft=467\nShuffle=0\nVolume=0\nLast=0\n\n"
                                                 "[Form]\nTop=248\nLeft=384\n\n");
        QTest::newRow("UTF-16 LE") << utf16(read, true) << utf16(rewritten, true);
        QTest::newRow("UTF-16 BE") << utf16(read, false) << utf16(rewritten, false);
        QTest::newRow("UTF-8 with mark") << QByteArray(Bom + read.toUtf8()) << QByteArray(Bom + rewritten.toUtf8());
        QTest::newRow("UTF-8 without mark") << read.toUtf8() << QByteArray(Bom + rewritten.toUtf8());
    }
    void settingsEncodingRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, written);
        Forms forms;
        forms.writeHome(SettingsName, file);
        forms.start();
        QVERIFY(Form2->cRepeat->isChecked());
        QCOMPARE(Form1->showHint->text(), QStringLiteral("7"));
        QCOMPARE(forms.readHome(SettingsName), file);
        forms.close();
        QCOMPARE(forms.readHome(SettingsName), written);
    }

    // If the list file still exists, every entry is saved, even while the search box filters. If
    // it was removed while running, it is saved again only when the search text is empty; with the
    // prompt or a filter text nothing is written.
    void listSavedAtClose_data()
    {
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<bool>("removeList");
        QTest::addColumn<bool>("saved");
        QTest::newRow("search box filtering: every entry saved") << "beta" << false << true;
        QTest::newRow("search box showing its prompt") << "Поиск ..." << false << true;
        QTest::newRow("file removed, prompt shown: not saved") << "Поиск ..." << true << false;
        QTest::newRow("file removed, search text empty: saved") << "" << true << true;
        QTest::newRow("file removed, search box filtering: not saved") << "beta" << true << false;
    }
    void listSavedAtClose()
    {
        QFETCH(QString, searchText);
        QFETCH(bool, removeList);
        QFETCH(bool, saved);
        Forms forms;
        forms.writeHome(ListName, listBytes({"/m/alpha", "/m/beta", "/m/gamma"}));
        forms.start();
        Form2->ListBox1->Add(QStringLiteral("/m/delta"));
        Form2->SearchBox1->setText(searchText);
        // Setting the search text does not change Count: the list box still reports all four
        // entries.
        QCOMPARE(Form2->ListBox1->Count(), 4);
        if (removeList)
            QVERIFY(QFile::remove(forms.homeFile(ListName)));
        forms.close();
        if (saved)
            QCOMPARE(forms.readHome(ListName), listBytes({"/m/alpha", "/m/beta", "/m/gamma", "/m/delta"}));
        else
            QVERIFY(!QFileInfo::exists(forms.homeFile(ListName)));
        QVERIFY(forms.dialogs.errors.isEmpty());
    }

    // Both files are replaced by a new file renamed over the old one, never
    // rewritten in place: a second name of the old file keeps the old text.
    void filesAreReplacedAsAWhole()
    {
        Forms forms;
        const QByteArray settings = "[List]\nPos=5\n";
        const QByteArray list = listBytes({"/m/a"});
        forms.writeHome(SettingsName, settings);
        forms.writeHome(ListName, list);
        forms.start();
        // The second names are made after the start and before the close, so they hold the bytes
        // the close is expected to replace.
        QVERIFY(hardLink(forms.homeFile(SettingsName), forms.homeFile("settings.before")));
        QVERIFY(hardLink(forms.homeFile(ListName), forms.homeFile("list.before")));
        Form2->ListBox1->Add(QStringLiteral("/m/b"));
        forms.close();

        QCOMPARE(forms.readHome("settings.before"), settings);
        QCOMPARE(forms.readHome("list.before"), list);
        QVERIFY(forms.readHome(SettingsName).contains("\nLast=0\n"));
        // The sorted listing must show exactly these four names, so the close leaves no other file
        // in the folder.
        QCOMPARE(forms.readHome(ListName), listBytes({"/m/a", "/m/b"}));
        // No temporary file is left behind.
        QCOMPARE(QDir(forms.home.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"list.before", "settings.before", ListName, SettingsName}));
    }

    void symlinkedFilesAreWrittenThrough()
    {
        Forms forms;
        QVERIFY(QDir(forms.home.path()).mkdir("real"));
        forms.writeHome("real/settings.ini", "[List]\nPos=5\n");
        forms.writeHome("real/list.txt", listBytes({"/m/a"}));
        // The link targets are relative, so they resolve from the link's own folder, which is the
        // home folder.
        QVERIFY(QFile::link("real/settings.ini", forms.homeFile(SettingsName)));
        QVERIFY(QFile::link("real/list.txt", forms.homeFile(ListName)));
        forms.start();
        QCOMPARE(Form1->showHint->text(), QStringLiteral("5"));
        QCOMPARE(Form2->ListBox1->Items(), QStringList{"/m/a"});
        Form2->ListBox1->Add(QStringLiteral("/m/b"));
        forms.close();

        // After close both names are still links, and the new text is found in the real files they
        // point to.
        QVERIFY(QFileInfo(forms.homeFile(SettingsName)).isSymLink());
        QVERIFY(QFileInfo(forms.homeFile(ListName)).isSymLink());
        QVERIFY(forms.readHome("real/settings.ini").contains("\nLast=0\n"));
        QCOMPARE(forms.readHome("real/list.txt"), listBytes({"/m/a", "/m/b"}));
    }

    void startFailureEndsTheStart_data()
    {
        // Each row breaks the start in one way, and fileNamed is the file whose full path the
        // error message must contain.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("fileNamed");
        QTest::newRow("home is a regular file") << "home file" << ListName;
        QTest::newRow("home folder missing") << "home missing" << ListName;
        QTest::newRow("list path is a folder") << "list folder" << ListName;
        QTest::newRow("settings path is a folder") << "settings folder" << SettingsName;
        QTest::newRow("settings file cannot be read") << "settings unreadable" << SettingsName;
    }
    void startFailureEndsTheStart()
    {
        QFETCH(QString, setup);
        QFETCH(QString, fileNamed);
        Forms forms;
        QString home = forms.home.path();
        if (setup == u"home file") {
            home = forms.homeFile("plain");
            forms.writeHome("plain", "not a folder");
        } else if (setup == u"home missing") {
            home = forms.homeFile("missing");
        } else if (setup == u"list folder") {
            QVERIFY(QDir(home).mkdir(ListName));
        } else if (setup == u"settings folder") {
            QVERIFY(QDir(home).mkdir(SettingsName));
        } else if (setup == u"settings unreadable") {
            // Reading a process's memory at address 0 fails, whoever runs the test.
            if (!QFileInfo::exists("/proc/self/mem"))
                QSKIP("no /proc here");
            QVERIFY(QFile::link("/proc/self/mem", forms.homeFile(SettingsName)));
        }
        // The expected path is built from this HOME value and the file name, so the show handler
        // must find its files under HOME.
        qputenv("HOME", QFile::encodeName(home));
        const QString path = home + u'/' + fileNamed;

        // The handler is run twice, once to check the exception type and once to read the message,
        // so it must fail the same way on both runs.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Form1->FormShow(nullptr));
        const QString message = showError();
        QVERIFY2(message.contains(path), qPrintable(message));

        // Shown by the program at start, the error is kept for the program
        // block rather than shown in a box.
        TApplication::SetStartingUp(true);
        Form1->show();
        TApplication::SetStartingUp(false);
        const std::exception_ptr kept = TApplication::TakeStartupError();
        QVERIFY(kept);
        try {
            std::rethrow_exception(kept);
        } catch (const std::runtime_error &error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(path));
        }
        // No error box was raised, because the error was kept instead.
        QVERIFY(forms.dialogs.errors.isEmpty());
        // Nothing was restored and the caption was not set.
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("iiCheck"));
        QVERIFY(Form1->Caption() != QStringLiteral("Толву.Плеер "));
    }

    // A file that cannot be written at close is reported in an error box with
    // its name and the reason; the other file is saved and the window closes.
    void closeFailureIsReported_data()
    {
        // Each row breaks the settings file, the list file or both, so every combination of failed
        // saves is reported.
        QTest::addColumn<bool>("breakSettings");
        QTest::addColumn<bool>("breakList");
        QTest::newRow("settings file cannot be written") << true << false;
        QTest::newRow("list file cannot be written") << false << true;
        QTest::newRow("neither file can be written") << true << true;
    }
    void closeFailureIsReported()
    {
        QFETCH(bool, breakSettings);
        QFETCH(bool, breakList);
        // Writing needs a new file beside the target, which /proc never
        // allows, whoever runs the test.
        if (breakSettings && !QFileInfo(QStringLiteral("/proc/version")).isFile())
            QSKIP("no /proc here");
        Forms forms;
        forms.writeHome(ListName, listBytes({"/m/a"}));
        forms.start();
        Form2->ListBox1->Add(QStringLiteral("/m/b"));
        const QString settingsPath = forms.homeFile(SettingsName);
        const QString listPath = forms.homeFile(ListName);
        if (breakSettings) {
            // The old file is removed first, because QFile::link will not create a link over an
            // existing name.
            QVERIFY(QFile::remove(settingsPath));
            QVERIFY(QFile::link("/proc/version", settingsPath));
        }
        if (breakList) {
            QVERIFY(QFile::remove(listPath));
            // A folder now stands where the list file was. The search text is cleared so close
            // tries the save instead of skipping it; listSavedAtClose shows that a removed list is
            // skipped while the search box holds text.
            QVERIFY(QDir(forms.home.path()).mkdir(ListName));
            Form2->SearchBox1->setText(QString());
        }
        // Counts the Closed signal to show that the window closes exactly once even when a save
        // fails.
        QSignalSpy closed(Form1, &TForm::Closed);
        forms.close();

        QCOMPARE(closed.count(), 1);
        QVERIFY(!Form1->isVisible());
        QStringList expectedFiles;
        if (breakSettings)
            expectedFiles << settingsPath;
        if (breakList)
            expectedFiles << listPath;
        // One error box for each broken file, the settings error before the list error. Each must
        // begin with the fixed message, contain the path followed by ": " after that message, and
        // have more text after it for the reason; the +2 covers the ": ".
        QCOMPARE(forms.dialogs.errors.size(), expectedFiles.size());
        for (int i = 0; i < expectedFiles.size(); ++i) {
            const QString &error = forms.dialogs.errors[i];
            QVERIFY2(error.startsWith(QStringLiteral("Не удалось сохранить")), qPrintable(error));
            const qsizetype at = error.indexOf(expectedFiles[i] + QStringLiteral(": "));
            QVERIFY2(at > 0, qPrintable(error));
            QVERIFY2(error.size() > at + expectedFiles[i].size() + 2, "the reason is given");
        }
        if (!breakSettings)
            QVERIFY(forms.readHome(SettingsName).contains("\nLast=0\n"));
        if (!breakList)
            QCOMPARE(forms.readHome(ListName), listBytes({"/m/a", "/m/b"}));
    }

private:
    // Whether LANG was set when the run began, and its value; cleanupTestCase uses both to restore
    // it.
    bool hadLang_ = false;
    QByteArray oldLang_;
};

// QTEST_MAIN creates the application and runs every private slot. The class is declared in this
// .cpp file with Q_OBJECT, so the moc output has to be included here.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
