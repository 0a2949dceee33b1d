#pragma once

#include <QByteArray>
#include <QString>

// How the program meets the desktop session before and around its windows:
// which of the toolkit's platforms it asks for, what it says when there is
// no desktop to show windows on, and whether the windows can know where
// they are.

// The value of QT_QPA_PLATFORM the toolkit is to see, from the session's
// QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (an unset variable given as
// empty). The user's own choice is kept. On a Wayland session that also has
// an X display (Xwayland) the windows go through X, where a program places
// its windows itself; a Wayland client cannot. Empty otherwise: the
// toolkit's own choice.
QByteArray ToolkitPlatform(const QByteArray &qpaPlatform, const QByteArray &waylandDisplay,
                           const QByteArray &display);

// Sets QT_QPA_PLATFORM as ToolkitPlatform() chooses, for the application
// object made during its lifetime, and puts the variable back as it was when
// restore() is called or it goes, so that programs the player starts (the
// browser) choose their own platform.
class ToolkitPlatformChoice {
public:
    ToolkitPlatformChoice();
    ~ToolkitPlatformChoice();
    void restore();

private:
    bool changed_ = false;
    bool wasSet_ = false;
    QByteArray old_;
};

// While it lives, the toolkit's messages are held back, and a fatal one (the
// toolkit could not start its platform: no display, or none it can reach)
// ends the program with one line in the player's language and the exit
// status 1 instead of an abort. Made before the application object and
// ended once that exists; the messages held are then passed on as usual.
class StartupMessages {
public:
    StartupMessages();
    ~StartupMessages();
    void started();

    // The line printed when there is no desktop to show the windows on.
    static QString NoDesktopText();
};

// Whether windows on the toolkit platform of that name can know where on
// the screen they are: not so for a native Wayland client, whose compositor
// places its windows and tells them nothing of where.
bool PositionsKnownOn(const QString &platformName);

// The same for the platform the program runs on.
bool WindowPositionsKnown();

// Tests stand in another platform's name for the one the program runs on;
// an empty name gives the real one back.
void SetPlatformNameForTesting(const QString &name);
