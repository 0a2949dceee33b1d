// The play-entry sequence of the player window: the steps by which every
// command that starts a file loads and plays it.
#include "Unit1.h"

#include "PlaySteps.h"
#include "Unit2.h"
#include "platform/widgets/Dialogs.h"

// Reads TrackBar's maximum, which StepDurationAndVolume sets from the media duration, so call it
// only after that step.
QString DurationText()
{
    return DurationTextOf(static_cast<qint64>(Form1->TrackBar->Max()));
}

void TForm1::ShowMissingFile(const QString &entry)
{
    Dialogs().ShowMessage(QStringLiteral("Файл ") + entry + QStringLiteral(" не найден."));
}

// Stop comes before Clear, so the player is halted before its media is dropped.
void TForm1::StepUnload()
{
    MediaPlayer1->Stop();
    MediaPlayer1->Clear();
}

// iiCheck keeps the current index as text, which ResumeBlock and bNextClick read back.
void TForm1::StepRecordCurrent(int i)
{
    Form2->iiCheck->setText(QString::number(i));
}

// nextRL is the index that FormClose saves as Last.
void TForm1::StepRecordNavigation(int i)
{
    nextRL->setText(QString::number(i));
}

void TForm1::StepSelect(int i)
{
    Form2->ListBox1->SelectItem(i);
}

void TForm1::StepLoad(const QString &fileName)
{
    MediaPlayer1->setFileName(fileName);
}

// The shown number is one-based: index 0 in a list of 5 gives "Играет 1 трек из 5".
void TForm1::StepListCaption(int i)
{
    Form2->SetCaption(QStringLiteral("Список воспроизведения. Играет ") + QString::number(i + 1)
                      + QStringLiteral(" трек из ") + QString::number(Form2->ListBox1->Count()));
}

// Returns false when nothing loaded. Volume is inverted: a VolumeBar value of 0.25 gives volume
// 0.75.
bool TForm1::StepDurationAndVolume()
{
    const TMedia *media = MediaPlayer1->Media();
    if (!media)
        return false;
    TrackBar->setMax(static_cast<float>(media->Duration));
    MediaPlayer1->setVolume(1.0f - VolumeBar->Value());
    return true;
}

// False when there is no media or no video height. Otherwise a windowed player gets half the video
// height: 720 gives 360.
bool TForm1::StepWindowHeight()
{
    const TMedia *media = MediaPlayer1->Media();
    if (!media)
        return false;
    const int h = static_cast<int>(media->VideoSize.height());
    if (h <= 0)
        return false;
    if (!fScreen->isChecked())
        SetHeight(h / 2);
    return true;
}

void TForm1::StepStart()
{
    // The button takes its pause look before playback starts.
    bPause->SetStyleLookup(QStringLiteral("pausetoolbuttonbordered"));
    MediaPlayer1->Play();
}

void TForm1::StepPlayerCaption(const QString &title, const QString &duration, bool withSize)
{
    QString caption = QStringLiteral("Толву.Плеер : ") + title;
    // With the size, a 1280 by 720 video adds " (1280x720)" before the duration.
    if (withSize) {
        // The size is read from the media object again, after the start.
        const TMedia *media = MediaPlayer1->Media();
        const QSizeF size = media ? media->VideoSize : QSizeF();
        caption += QStringLiteral(" (") + QString::number(static_cast<int>(size.width()))
            + QLatin1Char('x') + QString::number(static_cast<int>(size.height())) + QStringLiteral(")");
    }
    SetCaption(caption + QLatin1Char(' ') + duration);
}

void TForm1::StepPlayHint(const QString &hint)
{
    bPause->SetHint(hint);
}

// Records the index in iiCheck and nextRL before loading. If no media loaded it returns false
// before start and caption. A resume seek happens only after Play.
bool TForm1::PlayInOrder(int i, bool unloadFirst, std::optional<qint64> resumeAt)
{
    const QString entry = Form2->ListBox1->Item(i);
    if (unloadFirst)
        StepUnload();
    StepRecordCurrent(i);
    StepRecordNavigation(i);
    StepSelect(i);
    StepLoad(entry);
    StepListCaption(i);
    if (!StepDurationAndVolume())
        return false;
    const QString duration = DurationText();
    const QString title = TitleOf(entry);
    const bool hasVideo = StepWindowHeight();
    StepStart();
    if (resumeAt)
        MediaPlayer1->setCurrentTime(*resumeAt);
    StepPlayerCaption(title, duration, hasVideo);
    return true;
}

void TForm1::PlayEntry(int i)
{
    // The hint is cleared only when the sequence succeeded.
    if (PlayInOrder(i, true, std::nullopt))
        StepPlayHint(QString());
}
