// The next and previous commands, their searches for an existing file and
// the random pick they share.
#include "Unit1.h"

#include "PlaySteps.h"
#include "Unit2.h"
#include "platform/files/HomeDir.h"
#include "platform/desktop/SysInfo.h"

namespace {

const QString kNextRLNone = QStringLiteral("nextRL");

bool playable(const QString &entry)
{
    return FileExists(entry) && !IsWebAddress(entry);
}

} // namespace

void NextExistingTrack(int first, int last)
{
    Form1->nextRL->setText(kNextRLNone);
    for (int i = first; i <= last; ++i) {
        if (FileExists(Form2->ListBox1->Item(i))) {
            Form1->nextRL->setText(QString::number(i));
            return;
        }
    }
}

void PrevExistingTrack(int start, int count)
{
    Form1->nextRL->setText(kNextRLNone);
    for (int i = start; i >= 0; --i) {
        if (FileExists(Form2->ListBox1->Item(i))) {
            Form1->nextRL->setText(QString::number(i));
            return;
        }
    }
    if (FileExists(Form2->ListBox1->Item(count - 1)))
        Form1->nextRL->setText(QString::number(count - 1));
}

// Loads and starts entry j for the next and previous commands. A web address
// stands in the caption whole, in place of the title.
void TForm1::PlayBlock(int j, bool webAddress)
{
    const QString entry = Form2->ListBox1->Item(j);
    StepRecordCurrent(j);
    StepUnload();
    StepLoad(entry);
    StepSelect(j);
    if (!StepDurationAndVolume())
        return;
    StepListCaption(nextRL->text().toInt());
    const QString title = webAddress ? entry : TitleOf(entry);
    StepWindowHeight();
    StepStart();
    StepPlayerCaption(title, DurationText(), true);
    StepPlayHint(QString());
}

// Plays the entry that a search left in nextRL when it is an existing file
// and no web address. Returns the entry found, or -1.
int TForm1::PlayFound()
{
    if (nextRL->text() == kNextRLNone)
        return -1;
    const int j = nextRL->text().toInt();
    if (playable(Form2->ListBox1->Item(j)))
        PlayBlock(j, false);
    return j;
}

int TForm1::RandomPick(int count)
{
    const int j = RandomInt(count);
    const QString entry = Form2->ListBox1->Item(j);
    nextRL->setText(QString::number(j));
    if (playable(entry))
        PlayBlock(j, false);
    else if (!IsWebAddress(entry))
        ShowMissingFile(entry);
    return j;
}

void TForm1::bNextClick(QObject *)
{
    TListBox *list = Form2->ListBox1;
    const int count = list->Count();
    const bool repeat = Form2->cRepeat->isChecked() || list->ItemIndex() != count - 1;

    int n = list->ItemIndex();
    bool ok = false;
    const int current = Form2->iiCheck->text().toInt(&ok);
    if (ok) {
        // Back to the current entry; a number past the end selects nothing
        // but still counts as the current index.
        list->SetItemIndex(current);
        n = current < 0 ? -1 : current;
    }
    const bool shuffle = Form2->cShuffle->isChecked();

    int chosen = -1;
    if (count > 0 && n + 1 == count && repeat) {
        NextExistingTrack(0, count - 1);
        chosen = PlayFound();
    } else if (count > 0 && !shuffle && repeat) {
        NextExistingTrack(n + 1, count - 1);
        chosen = PlayFound();
    } else if (count > 0 && (!shuffle || n >= 0)) {
        chosen = RandomPick(count);
    }

    if (chosen >= 0 && repeat && IsWebAddress(list->Item(chosen)))
        PlayBlock(chosen, true);
}

void TForm1::bPreviousClick(QObject *)
{
    TListBox *list = Form2->ListBox1;
    const int count = list->Count();
    const int selected = list->ItemIndex();
    if (count <= 0 || selected < 0)
        return;
    if (selected == 0) {
        PrevExistingTrack(-1, count);
        PlayFound();
    } else if (!Form2->cShuffle->isChecked()) {
        PrevExistingTrack(selected - 1, count);
        PlayFound();
    } else {
        RandomPick(count);
    }
}
