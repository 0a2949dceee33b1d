/*
 * Reads the playing state from Form1 and Form2 as "name=value" lines and builds the lines a test
 * expects from an earlier snapshot. It also sends real mouse clicks to rows of Form2's list view
 * and switches off Form1's timers. A typical test calls stopTimers, takes a snapshot, acts, and
 * compares a new snapshot with changed(old, {the lines that should differ}).
 */
#include "playstate.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QListView>
#include <QtTest>

namespace {

// Unavailable leaves the switch and reaches the final return, which also covers any value outside
// the three cases.
QString stateName(TMediaState state)
{
    switch (state) {
    case TMediaState::Playing:
        return QStringLiteral("Playing");
    case TMediaState::Stopped:
        return QStringLiteral("Stopped");
    case TMediaState::Unavailable:
        break;
    }
    return QStringLiteral("Unavailable");
}

} // namespace

namespace PlayState {

QStringList snapshot()
{
    auto line = [](const char *name, const QString &value) { return QLatin1String(name) + QLatin1Char('=') + value; };
    // Check boxes read "ticked" or "unticked" rather than true or false.
    auto flag = [](bool on) { return on ? QStringLiteral("ticked") : QStringLiteral("unticked"); };
    TMediaPlayer *player = Form1->MediaPlayer1;
    // Tests compare these lines by position, so the order here is part of every expected snapshot.
    return {
        line("bPause.Hint", Form1->bPause->Hint()),
        line("bPause.StyleLookup", Form1->bPause->StyleLookup()),
        line("showHint", Form1->showHint->text()),
        line("kNull", Form1->kNull->text()),
        line("conTin", flag(Form2->conTin->isChecked())),
        line("iiCheck", Form2->iiCheck->text()),
        line("nextRL", Form1->nextRL->text()),
        line("ItemIndex", QString::number(Form2->ListBox1->ItemIndex())),
        line("Form1.Caption", Form1->Caption()),
        line("Form2.Caption", Form2->Caption()),
        line("Form1.Height", QString::number(Form1->Height())),
        line("TrackBar.Max", QString::number(Form1->TrackBar->Max())),
        line("player.FileName", player->FileName()),
        line("player.State", stateName(player->State())),
    };
}

QStringList changed(QStringList snapshot, const QStringList &lines)
{
    for (const QString &line : lines) {
        // The name keeps its '=', so "player.State=" only matches the line of exactly that name
        // and never a longer name that starts the same way.
        const QString name = line.left(line.indexOf(QLatin1Char('=')) + 1);
        bool found = false;
        for (QString &old : snapshot) {
            // Every line of that name is replaced, not just the first.
            if (old.startsWith(name)) {
                old = line;
                found = true;
            }
        }
        // A misspelt name shows up as an extra line in the comparison.
        if (!found)
            snapshot.append(line);
    }
    // The snapshot came in by value, so the caller's copy is unchanged.
    return snapshot;
}

QListView *listView()
{
    return Form2->ListBox1->findChild<QListView *>();
}

bool showList()
{
    Form2->setVisible(true);
    // False when the window is not exposed within QTest's default wait.
    return QTest::qWaitForWindowExposed(Form2);
}

QPoint rowCentre(int row)
{
    QListView *view = listView();
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolls first: a row outside the viewport has a rectangle beyond it, and a click there would
    // miss.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void clickEntry(int row)
{
    // rowCentre gives viewport coordinates, so the click goes to the viewport, not the view.
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, {}, rowCentre(row));
}

void doubleClickEntry(int row)
{
    QTest::mouseDClick(listView()->viewport(), Qt::LeftButton, {}, rowCentre(row));
}

// Timer1, Timer2 and hide all stop, so only the test changes the state.
void stopTimers()
{
    Form1->Timer1->SetEnabled(false);
    Form1->Timer2->SetEnabled(false);
    Form1->hide->SetEnabled(false);
}

} // namespace PlayState
