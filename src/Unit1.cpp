/*
 * Builds the player window: after setupUi creates the widgets, the constructor adds the media
 * player, the open dialog and the three timers, and wires each button, timer, track bar and key
 * handler. The tool bar's double click reaches ToolBar1DblClick through an event filter rather
 * than a signal. The list and info buttons act on the globals Form2 and Form3, so both must exist
 * before a click, as main creates them right after Form1. The exit button closes this window,
 * whose Closed signal main connects to quitting the application.
 */
#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "platform/desktop/KeyRouting.h"
#include "platform/widgets/TApplication.h"

#include <QMouseEvent>

// Null until main creates the window.
TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    // Must run first: bOpen, MediaPlayerControl1, ToolBar1 and the other widgets used below are
    // created here.
    setupUi(this);
    SetBorderStyle(TFormBorderStyle::SizeToolWin);
    SetPosition(TFormPosition::DesktopCenter);

    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayerControl1->setMediaPlayer(MediaPlayer1);
    OpenDialog1 = new TOpenDialog(this);
    Timer1 = new TTimer(100, true, this);
    Timer2 = new TTimer(1000, true, this);
    hide = new TTimer(5000, false, this);

    // Each handler gets the control that fired it as its Sender.
    connect(bOpen, &QPushButton::clicked, this, Handler([this] { bOpenClick(bOpen); }));
    connect(bPause, &QPushButton::clicked, this, Handler([this] { bPauseClick(bPause); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(Button2); }));
    connect(bList, &QPushButton::clicked, this, Handler([this] { bListClick(bList); }));
    connect(bPrevious, &QPushButton::clicked, this, Handler([this] { bPreviousClick(bPrevious); }));
    connect(bNext, &QPushButton::clicked, this, Handler([this] { bNextClick(bNext); }));
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(Button1); }));
    connect(Show, &QPushButton::clicked, this, Handler([this] { ShowClick(Show); }));
    connect(bInfo, &QPushButton::clicked, this, Handler([this] { bInfoClick(bInfo); }));
    connect(bExit, &QPushButton::clicked, this, Handler([this] { bExitClick(bExit); }));

    connect(Timer1, &TTimer::OnTimer, this, Handler([this] { Timer1Timer(Timer1); }));
    connect(Timer2, &TTimer::OnTimer, this, Handler([this] { Timer2Timer(Timer2); }));
    connect(hide, &TTimer::OnTimer, this, Handler([this] { hideTimer(hide); }));
    connect(TrackBar, &TTrackBar::OnChange, this, Handler([this] { TrackBarChange(TrackBar); }));
    connect(VolumeBar, &TTrackBar::OnChange, this, Handler([this] { VolumeBarChange(VolumeBar); }));

    // Lets eventFilter see the tool bar's double clicks.
    ToolBar1->installEventFilter(this);
    // Key and KeyChar reach FormKeyDown by reference.
    KeyRouting::install(this, Handler([this](quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift) {
        FormKeyDown(this, Key, KeyChar, Shift);
    }));
    KeyRouting::setKeyDown(VolumeBar, Handler([this](quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift) {
        VolumeBarKeyDown(VolumeBar, Key, KeyChar, Shift);
    }));
}

// A double-click on the tool bar's own surface toggles full screen; one on a
// control of the bar (a disabled button too) belongs to that control.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ToolBar1 && event->type() == QEvent::MouseButtonDblClick) {
        // The position is relative to ToolBar1, the watched object, so childAt can test it
        // directly.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!ToolBar1->childAt(at))
            ToolBar1DblClick(ToolBar1);
    }
    // Always forwards to the base, so the event is never consumed here and a control under the
    // pointer still gets it.
    return TForm::eventFilter(watched, event);
}

void TForm1::bListClick(QObject *)
{
    // Toggles the list window: Close when it is visible, otherwise setVisible(true).
    if (Form2->isVisible())
        Form2->Close();
    else
        Form2->setVisible(true);
}

void TForm1::bInfoClick(QObject *)
{
    Form3->Show();
}

void TForm1::bExitClick(QObject *)
{
    // Closing this window ends the program, since main connects its Closed signal to quit.
    Close();
}
