// Position bar, time label, volume and the end of a track.
#include "Unit1.h"

#include "Unit2.h"

#include <cmath>

namespace {

// A field of the time label: a leading "0" unless the text is exactly two
// characters long.
QString timeField(qint64 n)
{
    QString text = QString::number(n);
    return text.size() == 2 ? text : QLatin1Char('0') + text;
}

} // namespace

QString TimeLabelText(qint64 ms)
{
    const qint64 s = ms / 1000;
    const qint64 h = s / 3600;
    const qint64 m = (s - 3600 * h) / 60;
    const qint64 sec = s - 3600 * h - 60 * m;
    return timeField(h) + QLatin1Char(':') + timeField(m) + QLatin1Char(':') + timeField(sec);
}

// Runs ten times a second: it writes only what changed, so that an idle
// player repaints nothing.
void TForm1::Timer1Timer(QObject *)
{
    TListBox *list = Form2->ListBox1;
    const int count = list->Count();
    const bool next = list->ItemIndex() + 1 != count || Form2->cRepeat->isChecked();
    if (bNext->isEnabled() != next)
        bNext->setEnabled(next);
    if (count > 0 && !bPrevious->isEnabled())
        bPrevious->setEnabled(true);

    // The guard keeps this mirror of the position from seeking.
    TrackBar->setTag(1);
    TrackBar->setValue(static_cast<float>(MediaPlayer1->CurrentTime()));
    TrackBar->setTag(0);

    const QString time = TimeLabelText(static_cast<qint64>(TrackBar->Value()));
    if (cTime->text() != time)
        cTime->setText(time);

    // Compared with the window's focus widget rather than the application's,
    // so that no call is made on every tick while another window is active.
    if (focusWidget() != bPause)
        bPause->setFocus();
}

void TForm1::TrackBarChange(QObject *)
{
    if (TrackBar->Tag() == 0) {
        // Rounded to the nearest millisecond, a half to the even neighbour.
        MediaPlayer1->setCurrentTime(static_cast<qint64>(std::nearbyint(static_cast<double>(TrackBar->Value()))));
    }
    if (!Timer2->Enabled())
        Timer2->SetEnabled(true);
}

void TForm1::Timer2Timer(QObject *)
{
    TListBox *list = Form2->ListBox1;
    auto stopped = [this] { return MediaPlayer1->State() == TMediaState::Stopped; };
    auto atLast = [list] { return list->ItemIndex() == list->Count() - 1; };

    if (stopped() && !atLast()) {
        EndOfTrack();
    }
    if (stopped() && atLast() && Form2->cRepeat->isChecked()) {
        EndOfTrack();
    }
    if (stopped() && atLast() && !Form2->cRepeat->isChecked()) {
        MediaPlayer1->Stop();
        MediaPlayer1->Clear();
        TrackBar->setValue(0);
        bPause->SetHint(QStringLiteral("Пауза"));
        bPause->SetStyleLookup(QStringLiteral("playtoolbuttonbordered"));
        Timer2->SetEnabled(false);
    }
}

// Unloads the ended file and goes on to the next entry.
void TForm1::EndOfTrack()
{
    MediaPlayer1->Stop();
    MediaPlayer1->Clear();
    TrackBar->setValue(0);
    bNextClick(this);
}

void TForm1::VolumeBarChange(QObject *)
{
    MediaPlayer1->setVolume(1.0f - VolumeBar->Value());
}
