#include "platform/desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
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

// The geometry of a window relative to the root window.
QRect rootGeometry(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect result;
    if (geometry && origin)
        result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(geometry);
    free(origin);
    return result;
}

// The frame's reach on each side as the manager states it, or none.
std::optional<QMargins> statedExtents(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // left, right, top, bottom
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(reply);
    return margins;
}

// The ancestor of a window that is a child of the root window: the manager's
// frame, or the window itself where nobody put it into a frame. None when
// the tree cannot be read.
xcb_window_t topAncestor(xcb_connection_t *c, xcb_window_t window)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return result;
}

} // namespace

namespace WindowSystem {

std::optional<QPoint> frameCorner(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return std::nullopt;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    if (!viewable(c, id))
        return std::nullopt;
    const QRect client = rootGeometry(c, id, rootWindow(c));
    const xcb_window_t frame = topAncestor(c, id);
    if (!client.isValid() || frame == XCB_WINDOW_NONE)
        return std::nullopt;
    // A window no frame holds is its own corner. Some managers leave the
    // reach of a frame they have taken away stated on the window.
    if (frame == id)
        return client.topLeft();
    if (const std::optional<QMargins> extents = statedExtents(c, id))
        return client.topLeft() - QPoint(extents->left(), extents->top());
    return std::nullopt;
}

// The manager's own statement of its frame, which stays the same while the
// window and its frame are resized one after the other; where a manager
// does not state it, the frame's reach now.
QMargins frameMargins(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return {};
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    if (const std::optional<QMargins> extents = statedExtents(c, id))
        return *extents;
    const QRect frame = frameGeometry(window);
    const QRect client = rootGeometry(c, id, rootWindow(c));
    if (!frame.isValid() || !client.isValid())
        return {};
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame is the ancestor of the window that is a child of the root window.
QRect frameGeometry(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || !window->isVisible())
        return {};
    const xcb_window_t frame = topAncestor(c, static_cast<xcb_window_t>(window->winId()));
    return frame == XCB_WINDOW_NONE ? QRect() : rootGeometry(c, frame, rootWindow(c));
}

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

// The manager's record of the window's states.
QList<xcb_atom_t> recordedStates(xcb_connection_t *c, const QWindow *window)
{
    QList<xcb_atom_t> result;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM,
                         0, 64),
        nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            result << states[i];
    }
    free(reply);
    return result;
}

bool holdsFullScreen(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return false;
    return recordedStates(c, window).contains(atom(c, "_NET_WM_STATE_FULLSCREEN"));
}

bool holdsMaximised(const QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return false;
    const QList<xcb_atom_t> states = recordedStates(c, window);
    return states.contains(atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"))
           && states.contains(atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void askStates(const QWindow *window, bool fullScreen, bool maximised)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return;
    const xcb_window_t root = rootWindow(c);
    // One message per change: action (0 remove, 1 add), first and second
    // state, and the source 1 (an application).
    auto ask = [&](bool add, xcb_atom_t first, xcb_atom_t second) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = atom(c, "_NET_WM_STATE");
        message.data.data32[0] = add ? 1 : 0;
        message.data.data32[1] = first;
        message.data.data32[2] = second;
        message.data.data32[3] = 1;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    };
    ask(maximised, atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    ask(fullScreen, atom(c, "_NET_WM_STATE_FULLSCREEN"), XCB_ATOM_NONE);
    xcb_flush(c);
}

Notice noticeOf(const void *event, const QWindow *window)
{
    if (!event || !window || !window->handle())
        return Notice::Other;
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    // The high bit marks an event that another client sent: the manager's
    // answer to a request it did not carry out is one.
    switch (generic->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        return static_cast<const xcb_configure_notify_event_t *>(event)->window == id ? Notice::Geometry
                                                                                      : Notice::Other;
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(event);
        if (property->window != id)
            return Notice::Other;
        // Named once: property changes come often.
        static const xcb_atom_t states = atom(connection(), "_NET_WM_STATE");
        return property->atom == states ? Notice::States : Notice::Other;
    }
    default:
        return Notice::Other;
    }
}

bool compositing()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

void manageAnew(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootWindow(c);
    // Withdrawn as the conventions say: unmapped, and the manager told so.
    xcb_unmap_window(c, id);
    xcb_unmap_notify_event_t unmap = {};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = root;
    unmap.window = id;
    unmap.from_configure = 0;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&unmap));
    xcb_map_window(c, id);
    xcb_flush(c);
}

bool statesFrames()
{
    xcb_connection_t *c = connection();
    if (!c || !windowManagerRunning())
        return true;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, rootWindow(c), supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool stated = false;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        stated = std::find(atoms, atoms + count, extents) != atoms + count;
    }
    free(reply);
    return stated;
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
