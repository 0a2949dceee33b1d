/*
 * Builds a play list from short codes and hands it to the player through Forms::setList, keeping
 * the media folder as the working directory until the list is destroyed. It plays entries through
 * Form1 and the fake engine, replaces the random source with one that always draws the same value,
 * and clicks real rows of a list box's view. A NavigationList needs a Forms object that outlives
 * it, and only a Forms built with the fake engine can play its entries.
 */
#include "navigationlist.h"

#include "Unit1.h"
#include "Unit2.h"
#include "platform/files/HomeDir.h"
#include "platform/desktop/SysInfo.h"

#include <QAbstractItemView>
#include <QDir>
#include <QtTest>

NavigationList::NavigationList(Forms &forms, const QStringList &codes)
    : forms_(forms), oldDir_(QDir::currentPath())
{
    const QSizeF video(640, 360);
    QDir().mkpath(forms.homeFile(QStringLiteral("media")));
    // Relative "@" entries are found through this folder; the destructor puts oldDir_ back.
    QDir::setCurrent(forms.homeFile(QStringLiteral("media")));
    for (const QString &code : codes) {
        // Drops the one-character prefix: "+a" gives "a", which becomes the media file a.mp4.
        const QString name = code.mid(1);
        if (code.startsWith(QLatin1Char('+'))) {
            entries << forms.media(name + QStringLiteral(".mp4"), 3000, video);
        } else if (code.startsWith(QLatin1Char('-'))) {
            entries << forms.homeFile(QStringLiteral("media/") + name + QStringLiteral(".mp4"));
        } else if (code.startsWith(QLatin1Char('@'))) {
            // The entry stays the relative name, and the fake engine knows it by that same name.
            forms.file(name);
            FakeEngine::addMedia(name, 3000, video);
            entries << name;
        } else {
            // Any other code is registered under its whole text with duration 0 and no file is
            // made.
            FakeEngine::addMedia(code, 0);
            entries << code;
        }
    }
    forms.setList(entries);
}

NavigationList::~NavigationList()
{
    QDir::setCurrent(oldDir_);
}

void NavigationList::playCurrent(int i)
{
    // Returns without playing for an index outside the list or an entry that FileExists rejects.
    if (i < 0 || i >= entries.size() || !FileExists(entries[i]))
        return;
    Form1->PlayEntry(i);
    forms_.engine()->advance(1000);
}

ScriptedRandom::ScriptedRandom(int value) : value_(value)
{
    // The lambda keeps this, so the object must outlive every draw; each draw records its bound
    // and returns value_ whatever the bound.
    SetRandomSource([this](int bound) {
        bounds << bound;
        return value_;
    });
}

ScriptedRandom::~ScriptedRandom()
{
    // Replaces the source with an empty function, so no later draw reaches this destroyed object.
    SetRandomSource({});
}

QAbstractItemView *listView(QWidget *listBox)
{
    return listBox->findChild<QAbstractItemView *>();
}

void clickRow(QWidget *listBox, int i)
{
    QAbstractItemView *view = listView(listBox);
    // QVERIFY returns from this function on failure, so no click follows a missing view.
    QVERIFY(view);
    const QRect rect = view->visualRect(view->model()->index(i, 0));
    // An invalid row index gives an empty rectangle, which stops the click here.
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}
