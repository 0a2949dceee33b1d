#pragma once

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TForm.h"
#include "platform/widgets/TMediaPlayer.h"
#include "platform/widgets/TTimer.h"
#include "platform/files/TextFile.h"
#include "ui_Unit1.h"

#include <optional>

// The player window: the media player with its video surface, the position
// strip, the tool bar and the three timers.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // `Show` is the leave-full-screen button, not the window's Show().
    using Ui::TForm1::Show;

    TMediaPlayer *MediaPlayer1 = nullptr;
    TTimer *Timer1 = nullptr;   // 100 ms: position, time, buttons, focus
    TTimer *Timer2 = nullptr;   // 1 s: end of track
    TTimer *hide = nullptr;     // 5 s: hides the controls in full screen

    void FormShow(QObject *Sender);
    void FormClose(QObject *Sender);
    void bListClick(QObject *Sender);
    void bInfoClick(QObject *Sender);
    void bExitClick(QObject *Sender);

    // The steps of the play-entry sequence. Each command that starts a file
    // calls them in its own order.
    void StepUnload();                          // stop and unload
    void StepRecordCurrent(int i);              // the current entry
    void StepRecordNavigation(int i);           // the navigation index
    void StepSelect(int i);                     // select entry i in the list
    void StepLoad(const QString &fileName);     // open the file
    void StepListCaption(int i);                // "Играет i+1 трек из Count"
    bool StepDurationAndVolume();               // false: no media, the command ends
    bool StepWindowHeight();                    // half the video height; true when it has video
    void StepStart();                           // pause look, then play
    void StepPlayerCaption(const QString &title, const QString &duration, bool withSize);
    void StepPlayHint(const QString &hint);

    // The play button and the stop button.
    void bPauseClick(QObject *Sender);
    void Button2Click(QObject *Sender);
    void StartBlock();
    void ResumeBlock();
    void PauseBlock();

    // The next and previous commands.
    void bNextClick(QObject *Sender);
    void bPreviousClick(QObject *Sender);
    void PlayBlock(int j, bool webAddress);
    int PlayFound();
    int RandomPick(int count);

    // Position, time, volume and the end of a track.
    void Timer1Timer(QObject *Sender);
    void TrackBarChange(QObject *Sender);
    void Timer2Timer(QObject *Sender);
    void VolumeBarChange(QObject *Sender);
    void EndOfTrack();

    // Full screen and keys.
    void Button1Click(QObject *Sender);
    void ShowClick(QObject *Sender);
    void ToolBar1DblClick(QObject *Sender);
    void hideTimer(QObject *Sender);
    void FormKeyDown(QObject *Sender, quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void VolumeBarKeyDown(QObject *Sender, quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);

    // Opening a single file.
    void bOpenClick(QObject *Sender);
    TOpenDialog *OpenDialog1 = nullptr;

    // The sequence in its canonical order up to the player caption, for
    // entry i of the list: optionally without unloading first, optionally
    // seeking to a resume position right after the start. False when the
    // command ends because the file gave no media.
    bool PlayInOrder(int i, bool unloadFirst, std::optional<qint64> resumeAt);
    // The whole sequence in its canonical order, for entry i of the list.
    void PlayEntry(int i);
    // The information box for an entry whose file is missing.
    static void ShowMissingFile(const QString &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void OnShow() override { FormShow(this); }
    void OnClose() override { FormClose(this); }

private:
    TextFormat listFormat_;   // the list file's, as read at start
};

extern TForm1 *Form1;

// The duration text of the position bar's maximum.
QString DurationText();
// The first entry from first to last whose file exists, into nextRL.
void NextExistingTrack(int first, int last);
// The nearest existing entry from start down to 0, else the last one, into nextRL.
void PrevExistingTrack(int start, int count);
// The time label's text for a position in milliseconds.
QString TimeLabelText(qint64 ms);
// The filter text of the open dialogs.
extern const QString MediaFilter;
