// The program block: creates the three windows, shows the player window and
// runs the event loop until the player window is closed.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TApplication.h"
#include "platform/engine/mpvengine.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Without a desktop to show the windows on, the program says so in one
    // line and ends with the status 1. On a Wayland session with an X
    // display the windows go through X, where they can be placed.
    StartupMessages messages;
    ToolkitPlatformChoice platform;
    TApplication app(argc, argv);
    platform.restore();
    messages.started();

    TApplication::SetStartingUp(true);
    try {
        Form1 = new TForm1;
        Form2 = new TForm2;
        Form3 = new TForm3;
        QObject::connect(Form1, &TForm::Closed, &app, &QCoreApplication::quit);

        Form1->show();   // placed, then its show handler runs
        if (std::exception_ptr error = TApplication::TakeStartupError())
            std::rethrow_exception(error);
        Form1->activateWindow();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tolvu-player: %s\n", error.what());
        Dialogs().ShowError(QString::fromUtf8(error.what()));
        return 1;
    }
    TApplication::SetStartingUp(false);
    // The media engine's library loads while the user looks for a file.
    QTimer::singleShot(0, &app, [] { preloadMpvEngine(); });

    const int status = app.exec();
    delete Form3;
    delete Form2;
    delete Form1;
    return status;
}
