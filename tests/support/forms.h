#pragma once

#include "fakeengine.h"
#include "scripteddialogs.h"

#include <QTemporaryDir>

// The three windows as the program creates them, over the fake engine (or
// the real one on request), with scripted dialogs and a home directory of
// their own. One per test function.
class Forms {
public:
    // The media engine that the player window gets: the fake one, or libmpv
    // with silent sound output.
    enum class Engine { Fake, Real };

    // Creates Form1, Form2 and Form3; start() then shows the player window.
    explicit Forms(Engine engine = Engine::Fake);
    ~Forms();

    // Shows the player window as the program does (its show handler runs)
    // and waits until it is on the screen.
    void start();
    // Closes the player window as the window manager would.
    void close();

    // A file in the home directory.
    QString homeFile(const QString &name) const;
    // Creates a real file under the home directory and registers it with the
    // fake engine as media of that duration and video size.
    QString media(const QString &name, qint64 durationMs = 3000, QSizeF videoSize = QSizeF(0, 0));
    // Creates a real file that no engine can play.
    QString file(const QString &name, const QByteArray &contents = "x");
    // Writes a file in the home directory (the settings or list file).
    void writeHome(const QString &name, const QByteArray &contents);
    QByteArray readHome(const QString &name) const;

    // The player window's fake engine (created on first use); only with
    // Engine::Fake.
    FakeEngine *engine();
    // Puts entries into the play list.
    void setList(const QStringList &entries);

    QTemporaryDir home;
    ScriptedDialogs dialogs;

private:
    QByteArray oldHome_;
};
