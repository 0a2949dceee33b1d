#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The application object: the player's name, icon, style and language. An
// error that escapes an event handler is shown in an error box with its
// text, and the program goes on.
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

    // Runs an event handler of the windows. An error it raises is handled
    // right here, as by the default error handling (while the program
    // starts, it is kept to end the program), so that it never passes
    // through the toolkit's code, which does not let errors through safely.
    static void RunHandler(const std::function<void()> &handler);
};

// A handler of a signal, a timer or a key of the windows, run by RunHandler.
// A handler without parameters leaves a signal's arguments aside.
template <typename F>
auto Handler(F handler)
{
    return [handler = std::move(handler)](auto &&...args) {
        TApplication::RunHandler([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}
