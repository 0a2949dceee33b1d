#pragma once

#include <QApplication>

#include <exception>

// The application object: the player's name, icon, style and language. An error that escapes an event handler is shown in
// an error box with its text, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error's text as the default error handling does.
    static void HandleException(const std::exception &error);

    // While the program starts, an error in a window's show or close handler
    // is kept for the program block, which ends the program with it.
    static void SetStartingUp(bool startingUp);
    static bool StartingUp();
    static void KeepStartupError(std::exception_ptr error);
    static std::exception_ptr TakeStartupError();
};
