#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The window that a window property of type WINDOW names, or none.
xcb_window_t windowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t result = XCB_WINDOW_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        result = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    free(reply);
    return result;
}

} // namespace

namespace WindowSystem {

// A manager that follows the desktop conventions names a check window on the
// root window, and that window names itself again; a stale property left by
// a manager that has gone names a window that no longer exists.
bool windowManagerRunning()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t child = windowProperty(c, rootWindow(c), check);
    return child != XCB_WINDOW_NONE && windowProperty(c, child, check) == child;
}

void setTitleOnlyFrame(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    // The frame hints that Motif introduced and every X window manager reads:
    // flags (functions and decorations given), functions, decorations, input
    // mode, status.
    enum : uint32_t { FunctionsGiven = 1, DecorationsGiven = 2 };
    enum : uint32_t { FunctionMove = 4 };
    enum : uint32_t { DecorationBorder = 2, DecorationTitle = 8 };
    const uint32_t hints[5] = {FunctionsGiven | DecorationsGiven, FunctionMove, DecorationBorder | DecorationTitle,
                               0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif, 32, 5,
                        hints);
    xcb_flush(c);
}

} // namespace WindowSystem
