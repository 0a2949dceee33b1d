#pragma once

#include <QPoint>
#include <QStringList>

class QListView;

// The playing state that the player and play-list windows hold, and real
// mouse input on the play list. Needs Form1 and Form2 in place.
namespace PlayState {

// Every control that the play commands write, one "name=value" line each, in
// a fixed order, so that two snapshots compare line by line.
QStringList snapshot();
// A snapshot with some of its lines replaced by lines of the same names.
QStringList changed(QStringList snapshot, const QStringList &lines);

// The rows of the play list.
QListView *listView();

// Shows the play-list window and waits until it is on the screen.
bool showList();

// The centre of a row of the play list, in its viewport.
QPoint rowCentre(int row);

// A click or a double-click of the left mouse button on a row of the play list.
void clickEntry(int row);
void doubleClickEntry(int row);

// The timers of the player window, off, so that only the test moves the state.
void stopTimers();

} // namespace PlayState
