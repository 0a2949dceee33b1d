// Opening a single file outside the play list.
#include "Unit1.h"

#include "PlaySteps.h"

// The formats the open dialogs offer.
const QString MediaFilter = QStringLiteral(
    "AVI (*.avi)|*.avi|All (*.avi;*.wmv;*.mp4;*.m4v;*.mov;*.wma;*.mp3;*.wav)|"
    "*.avi;*.wmv;*.mp4;*.m4v;*.mov;*.wma;*.mp3;*.wav|WMV (*.wmv)|*.wmv|MP4 (*.mp4;*.m4v)|*.mp4;*.m4v|"
    "QuickTime (*.mov)|*.mov|WMA (*.wma)|*.wma|MP3 (*.mp3)|*.mp3|WAV (*.wav)|*.wav");

void TForm1::bOpenClick(QObject *)
{
    OpenDialog1->Filter = MediaFilter;
    if (!OpenDialog1->Execute())
        return;
    const QString fileName = OpenDialog1->FileName;
    StepLoad(fileName);
    if (!MediaPlayer1->Media())
        return;
    StepDurationAndVolume();
    const QString title = TitleOf(fileName);
    StepWindowHeight();
    StepStart();
    StepPlayerCaption(title, DurationText(), true);
    StepPlayHint(QStringLiteral("Запуск"));
    // The height and the start once more, with the video size read anew.
    StepWindowHeight();
    StepStart();
}
