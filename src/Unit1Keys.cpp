// Full screen with self-hiding controls, and the player window's keys.
#include "Unit1.h"

#include "platform/desktop/KeyRouting.h"

namespace {
// The play button's hint text doubles as its play state: bPauseClick starts or resumes only while
// the hint equals kLaunch.
const QString kLaunch = QStringLiteral("Запуск");
const QString kPause = QStringLiteral("Пауза");
} // namespace

// Turns on full screen and enables hide, which later hides ToolBar1 and Rectangle3. Checking
// fScreen makes StepWindowHeight leave the window height alone.
void TForm1::Button1Click(QObject *)
{
    hide->SetEnabled(true);
    SetFullScreen(true);
    fScreen->setChecked(true);
    ToolBar1->setVisible(true);
    SetWindowState(TWindowState::wsMaximized);
}

// Leaves full screen for an 817 by 366 window and disables hide, so the bars stay shown.
void TForm1::ShowClick(QObject *)
{
    SetHeight(366);
    SetWidth(817);
    ToolBar1->setVisible(true);
    Rectangle3->setVisible(true);
    hide->SetEnabled(false);
    SetFullScreen(false);
    fScreen->setChecked(false);
    SetWindowState(TWindowState::wsNormal);
}

// Unlike Button1Click, this toggle also switches the border, so full screen here is borderless.
void TForm1::ToolBar1DblClick(QObject *)
{
    if (FullScreen()) {
        hide->SetEnabled(false);
        SetFullScreen(false);
        fScreen->setChecked(false);
        SetWindowState(TWindowState::wsNormal);
        SetBorderStyle(TFormBorderStyle::Sizeable);
    } else {
        hide->SetEnabled(true);
        SetFullScreen(true);
        fScreen->setChecked(true);
        SetWindowState(TWindowState::wsMaximized);
        SetBorderStyle(TFormBorderStyle::None);
    }
}

void TForm1::hideTimer(QObject *)
{
    ToolBar1->setVisible(false);
    Rectangle3->setVisible(false);
}

// Each key is tested on its own. F9 does what Button1Click does and then moves focus to Panel1.
void TForm1::FormKeyDown(QObject *, quint16 &Key, QChar &, Qt::KeyboardModifiers)
{
    if (Key == vk::F12)
        bListClick(bList);
    if (Key == vk::F9) {
        hide->SetEnabled(true);
        SetFullScreen(true);
        fScreen->setChecked(true);
        SetWindowState(TWindowState::wsMaximized);
        ToolBar1->setVisible(true);
        Panel1->setFocus();
    }
    if (Key == vk::F10)
        ShowClick(this);
    // Shows the bars again but leaves hide enabled.
    if (Key == vk::Escape) {
        ToolBar1->setVisible(true);
        Rectangle3->setVisible(true);
    }
    // A kPause hint means playback is stopped: Play runs and the hint becomes kLaunch. Any other
    // hint stops playback.
    if (Key == vk::Space) {
        if (bPause->Hint() == kPause) {
            MediaPlayer1->Play();
            bPause->SetHint(kLaunch);
        } else {
            MediaPlayer1->Stop();
            bPause->SetHint(kPause);
        }
    }
}

// Same toggle as Space, except that Play leaves an empty hint. bPauseClick then finds no kLaunch
// and takes the pause path.
void TForm1::VolumeBarKeyDown(QObject *, quint16 &Key, QChar &, Qt::KeyboardModifiers)
{
    if (Key == vk::Space) {
        if (bPause->Hint() == kPause) {
            MediaPlayer1->Play();
            bPause->SetHint(QString());
        } else {
            MediaPlayer1->Stop();
            bPause->SetHint(kPause);
        }
    }
}
