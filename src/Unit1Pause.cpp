// The play button (start, resume, pause) and the stop button.
#include "Unit1.h"

#include "Unit2.h"
#include "platform/files/HomeDir.h"

namespace {
const QString kLaunch = QStringLiteral("Запуск");
const QString kPause = QStringLiteral("Пауза");
const QString kPlayStyle = QStringLiteral("playtoolbuttonbordered");
} // namespace

void TForm1::bPauseClick(QObject *)
{
    const bool launch = bPause->Hint() == kLaunch;
    const bool current = Form2->iiCheck->text() != QLatin1String("iiCheck");
    if (launch && showHint->text() == QLatin1String("showHint") && kNull->text() == QLatin1String("null") && current)
        StartBlock();
    else if (launch && showHint->text() != QLatin1String("showHint") && Form2->conTin->isChecked() && current)
        ResumeBlock();
    else
        PauseBlock();
}

// Loads the selected entry and plays it from its beginning.
void TForm1::StartBlock()
{
    TListBox *list = Form2->ListBox1;
    const int i = list->ItemIndex();
    if (i < 0 || i >= list->Count())
        return;
    const QString entry = list->Item(i);
    if (!FileExists(entry))
        ShowMissingFile(entry);
    else if (!PlayInOrder(i, true, std::nullopt))
        return;
    kNull->setText(QStringLiteral("pull"));
    bPause->SetHint(kPause);
}

// Loads the current entry again, plays it and seeks to the resume position.
void TForm1::ResumeBlock()
{
    TListBox *list = Form2->ListBox1;
    bool ok = false;
    const int n = Form2->iiCheck->text().toInt(&ok);
    if (!ok || n < 0 || n >= list->Count())
        return;
    const QString entry = list->Item(n);
    if (!FileExists(entry)) {
        ShowMissingFile(entry);
        bPause->SetHint(kPause);
        return;
    }
    // No unloading first: the load replaces whatever the player holds. The
    // seek follows the start.
    if (!PlayInOrder(n, false, showHint->text().toLongLong()))
        return;
    bPause->SetHint(kPause);
}

// Remembers the position as text and unloads the media.
void TForm1::PauseBlock()
{
    kNull->setText(QStringLiteral("nnull"));
    bPause->SetHint(kLaunch);
    Form2->conTin->setChecked(true);
    bPause->SetStyleLookup(kPlayStyle);
    showHint->setText(QString::number(MediaPlayer1->CurrentTime()));
    MediaPlayer1->Stop();
    MediaPlayer1->Clear();
}

void TForm1::Button2Click(QObject *)
{
    bPause->SetHint(kLaunch);
    showHint->setText(QStringLiteral("showHint"));
    bPause->SetStyleLookup(kPlayStyle);
    Form2->conTin->setChecked(false);
    kNull->setText(QStringLiteral("null"));
    MediaPlayer1->Stop();
    MediaPlayer1->Clear();
}
