/*
 * Runs the information window. On construction it fixes the window's border, centres it, shows the
 * vendor address in the link label and watches that label's mouse events through an event filter.
 * The filter turns presses, releases over the label and double-clicks into the matching handler
 * calls. A click or a double-click opens the address through the dialog service. Each showing
 * rewrites the memo with the operating-system line.
 */
#include "Unit3.h"

#include "platform/widgets/Dialogs.h"
#include "platform/desktop/SysInfo.h"
#include "platform/widgets/TApplication.h"

#include <QMouseEvent>

TForm3 *Form3 = nullptr;

const QString VendorUrl = QStringLiteral("https://tolvu-player.example.org/");

TForm3::TForm3(QWidget *parent) : TForm(parent)
{
    setupUi(this);
    SetBorderStyle(TFormBorderStyle::Single);
    SetPosition(TFormPosition::DesktopCenter);
    kestURL->setText(VendorUrl);
    kestURL->installEventFilter(this);
    // The button's click reaches bExitClick through the Handler wrapper, with the button as
    // sender.
    connect(bExit, &QPushButton::clicked, this, Handler([this] { bExitClick(bExit); }));
}

// The link label's mouse events: a press, a click (released over the label)
// and a double-click.
bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == kestURL) {
        // The event is taken as a mouse event only once its type says so.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            kestURLMouseDown(kestURL, mouse->button(), mouse->modifiers(), mouse->position().x(),
                             mouse->position().y());
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release counts as a click only for the left button and only when the pointer is
            // still inside the label's rectangle, so dragging off the label before releasing
            // cancels the click.
            if (mouse->button() == Qt::LeftButton && kestURL->rect().contains(mouse->position().toPoint()))
                kestURLClick(kestURL);
            break;
        }
        case QEvent::MouseButtonDblClick:
            kestURLDblClick(kestURL);
            break;
        default:
            break;
        }
    }
    // The event is never consumed here: it always goes on to the base filter, so the label still
    // receives it.
    return TForm::eventFilter(watched, event);
}

void TForm3::FormShow(QObject *)
{
    const QString system = OSVersion();
    // The underline is set again on every showing, which leaves an already underlined font as it
    // was.
    QFont font = kestURL->font();
    font.setUnderline(true);
    kestURL->setFont(font);
    // Exactly three lines: empty, the system line, empty.
    Memo1->setPlainText(QStringList{QString(), QStringLiteral("  Работает под: ") + system, QString()}
                            .join(QLatin1Char('\n')));
}

void TForm3::kestURLClick(QObject *)
{
    Dialogs().OpenUrl(VendorUrl);
}

void TForm3::kestURLDblClick(QObject *)
{
    Dialogs().OpenUrl(VendorUrl);
}

void TForm3::kestURLMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, qreal, qreal)
{
}

void TForm3::gbURLClick(QObject *)
{
}

void TForm3::bExitClick(QObject *)
{
    Close();
}
