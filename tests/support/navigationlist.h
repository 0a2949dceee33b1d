#pragma once

#include "forms.h"

#include <QStringList>

#include <functional>

class QAbstractItemView;

// A play list for the next and previous commands, built from short codes:
//   "+name"  an existing media file name.mp4 (3 s, 640x360 video)
//   "-name"  name.mp4, where no file exists
//   "@text"  an existing media file whose entry is the relative name text,
//            found through the working directory
//   other    the text as it is (web addresses), which the engine can open
// While the list lives, the working directory is the media folder.
class NavigationList {
public:
    NavigationList(Forms &forms, const QStringList &codes);
    ~NavigationList();

    QStringList entries;

    // Plays entry i with the list's play sequence and lets a second of it
    // pass; nothing when i is no existing entry.
    void playCurrent(int i);

private:
    Forms &forms_;
    QString oldDir_;
};

// The random draws of one test: each draw answers value and records the
// bound asked for.
class ScriptedRandom {
public:
    explicit ScriptedRandom(int value);
    ~ScriptedRandom();
    QList<int> bounds;

private:
    int value_;
};

// The list view inside a list box, for real clicks on its rows.
QAbstractItemView *listView(QWidget *listBox);
// A single left click on row i of a list box's view.
void clickRow(QWidget *listBox, int i);
