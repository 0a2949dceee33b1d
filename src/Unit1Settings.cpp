// The settings file and the list file: restored when the player window is
// shown, saved when it is closed.
#include "Unit1.h"

#include "Unit2.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/widgets/Dialogs.h"
#include "platform/files/HomeDir.h"
#include "platform/files/ListFile.h"
#include "platform/files/TIniFile.h"

#include <stdexcept>

namespace {

// The list file and the settings file both sit in the home directory under fixed names.
QString listPath()
{
    return HomeDir() + QStringLiteral("/tolvu.listbox.ini");
}

QString settingsPath()
{
    return HomeDir() + QStringLiteral("/tolvu.settings.ini");
}

// Start-up cannot go on without its files: the error ends the program with
// the file and the reason.
[[noreturn]] void failCreate(const QString &path, const QString &reason)
{
    // The exception carries the path and the reason.
    throw std::runtime_error(
        (QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") + reason).toStdString());
}

[[noreturn]] void failRead(const QString &path, const QString &reason)
{
    throw std::runtime_error(
        (QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + reason).toStdString());
}

// The integer a state label holds, or 0 while it holds its own name; values
// beyond the 32-bit range are held at its ends.
int savedInteger(const QString &text, const QString &none)
{
    // A label still holding its own name, such as "showHint", saves as 0. "5000000000" is held at
    // 2147483647, and text that is no number gives 0.
    if (text == none)
        return 0;
    return static_cast<int>(qBound<qint64>(INT_MIN, text.toLongLong(), qint64(INT_MAX)));
}

} // namespace

// Resets the play state and makes sure both files exist, creating them with defaults if needed. It
// then reads the settings, loads the list, and selects the last entry only if it is still in
// range.
void TForm1::FormShow(QObject *)
{
    QString error;
    bPause->SetHint(QStringLiteral("Запуск"));
    showHint->setText(QStringLiteral("showHint"));

    const QString list = listPath();
    // A missing list file is written from the list's current items. Any failure throws.
    if (!FileExists(list) && !ListFile::save(list, Form2->ListBox1->Items(), listFormat_, &error))
        failCreate(list, error);

    const QString settings = settingsPath();
    bool restore = false;
    int restoreIndex = 0;
    if (FileExists(settings)) {
        // Default placement lets the saved Top and Left take effect, while a first start centres
        // the window instead.
        SetPosition(TFormPosition::Default);
        TIniFile ini(settings);
        if (!ini.ReadError().isEmpty())
            failRead(settings, ini.ReadError());
        SetTop(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), 248));
        SetLeft(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 384));
        Form2->SetTop(ini.ReadInteger(QStringLiteral("List"), QStringLiteral("Top"), 242));
        Form2->SetLeft(ini.ReadInteger(QStringLiteral("List"), QStringLiteral("Left"), 467));
        Form2->cRepeat->setChecked(ini.ReadBool(QStringLiteral("List"), QStringLiteral("Repeat"), false));
        Form2->cShuffle->setChecked(ini.ReadBool(QStringLiteral("List"), QStringLiteral("Shuffle"), false));
        VolumeBar->setValue(static_cast<float>(ini.ReadFloat(QStringLiteral("List"), QStringLiteral("Volume"), 0)));
        // A saved position replaces the "showHint" label. With conTin checked, bPauseClick then
        // takes the resume path instead of starting over.
        showHint->setText(QString::number(ini.ReadInteger(QStringLiteral("List"), QStringLiteral("Pos"), 0)));
        restoreIndex = ini.ReadInteger(QStringLiteral("List"), QStringLiteral("Last"), 0);
        restore = true;
    } else {
        SetPosition(TFormPosition::DesktopCenter);
        // An empty file is written first, so TIniFile opens a file that exists.
        if (!WriteWholeFile(settings, QByteArray(), &error))
            failCreate(settings, error);
        TIniFile ini(settings);
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), 248);
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 384);
        ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Top"), 242);
        ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Left"), 467);
        ini.WriteBool(QStringLiteral("List"), QStringLiteral("Repeat"), Form2->cRepeat->isChecked());
        ini.WriteBool(QStringLiteral("List"), QStringLiteral("Shuffle"), Form2->cShuffle->isChecked());
        ini.WriteFloat(QStringLiteral("List"), QStringLiteral("Volume"), VolumeBar->Value());
        // No Last key is written here, so reading it later falls back to 0.
        ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Pos"), 0);
        if (!ini.Save(&error))
            failCreate(settings, error);
    }

    if (FileExists(list)) {
        const QStringList entries = ListFile::load(list, &listFormat_, &error);
        // Failure shows in error rather than in the returned list. ListFile::load also stores the
        // format in listFormat_, which FormClose reuses for saving.
        if (!error.isEmpty())
            failRead(list, error);
        Form2->ListBox1->SetItems(entries);
    }

    TListBox *listBox = Form2->ListBox1;
    // A Last of 7 with only 5 entries is ignored, and nothing is selected.
    if (listBox->Count() > 0 && restore && restoreIndex >= 0 && restoreIndex < listBox->Count()) {
        Form2->iiCheck->setText(QString::number(restoreIndex));
        nextRL->setText(QString::number(restoreIndex));
        listBox->SelectItem(restoreIndex);
    }
    // Timer1Timer enables bPrevious again once the list has entries.
    if (listBox->Count() == 0)
        bPrevious->setEnabled(false);
    SetCaption(QStringLiteral("Толву.Плеер "));
}

// Saves both files. Each file is attempted on its own, and a failure is told
// to the user with the file and the reason; the window closes all the same.
void TForm1::FormClose(QObject *)
{
    QString error;
    // Resets kNull, so the next start is not treated as following a pause.
    kNull->setText(QStringLiteral("null"));

    const QString settings = settingsPath();
    // Settings are written only into a file that still exists; a file removed while running is not
    // made again.
    if (FileExists(settings)) {
        TIniFile ini(settings);
        if (!ini.ReadError().isEmpty()) {
            error = ini.ReadError();
        } else {
            // Where the windows cannot know their place on the screen (a
            // native Wayland client), what they report is no place at all:
            // the saved positions stay as they are.
            if (WindowPositionsKnown()) {
                ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), Top());
                ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), Left());
                ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Top"), Form2->Top());
                ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Left"), Form2->Left());
            }
            ini.WriteBool(QStringLiteral("List"), QStringLiteral("Repeat"), Form2->cRepeat->isChecked());
            ini.WriteBool(QStringLiteral("List"), QStringLiteral("Shuffle"), Form2->cShuffle->isChecked());
            ini.WriteFloat(QStringLiteral("List"), QStringLiteral("Volume"), VolumeBar->Value());
            // A position never set leaves "showHint" in the label, which saves as 0.
            ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Pos"),
                             savedInteger(showHint->text(), QStringLiteral("showHint")));
            ini.WriteInteger(QStringLiteral("List"), QStringLiteral("Last"),
                             savedInteger(nextRL->text(), QStringLiteral("nextRL")));
            // A save failure lands in error and is reported below, the same way as a read failure.
            ini.Save(&error);
        }
        if (!error.isEmpty())
            Dialogs().ShowError(QStringLiteral("Не удалось сохранить настройки в файл ") + settings
                                + QStringLiteral(": ") + error);
    }

    const QString list = listPath();
    // The list is saved when its file exists or the search box is empty. error is cleared first,
    // so a settings failure is not reported twice.
    if (FileExists(list) || Form2->SearchBox1->text().isEmpty()) {
        error.clear();
        if (!ListFile::save(list, Form2->ListBox1->Items(), listFormat_, &error))
            Dialogs().ShowError(QStringLiteral("Не удалось сохранить список воспроизведения в файл ") + list
                                + QStringLiteral(": ") + error);
    }
}
