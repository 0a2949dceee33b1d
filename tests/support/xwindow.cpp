/*
 * Reads facts about X11 windows over a display connection that each call opens with
 * XOpenDisplay(nullptr) and DisplayPtr closes. XWindow::ofId gathers the client rectangle in root
 * coordinates, the frame, the EWMH state and allowed actions, the Motif hints and the size hints.
 * Other functions detect an EWMH window manager and whether it states frame extents, grab a screen
 * area as a QImage, and count visibly different pixels between two images.
 */
#include "xwindow.h"

#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

// The deleter lets every return path close the display.
struct DisplayCloser {
    void operator()(Display *d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The 32-bit items of a window property, or none.
QList<unsigned long> property(Display *d, Window w, const char *name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QList<unsigned long> items;
    // Reads up to 1024 items from the start of the property; Xlib returns format-32 items as
    // longs, which is why the cast is to unsigned long. Any other format gives an empty list.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) == Success
        && data && format == 32) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            items << values[i];
    }
    // Freed whenever Xlib returned data, even data that was not used.
    if (data)
        XFree(data);
    return items;
}

QStringList atomNames(Display *d, const QList<unsigned long> &atoms)
{
    QStringList names;
    for (unsigned long a : atoms) {
        // An unknown atom gives a null name, which is recorded as an empty string.
        char *name = XGetAtomName(d, a);
        names << QString::fromLatin1(name ? name : "");
        if (name)
            XFree(name);
    }
    return names;
}

QRect rootGeometry(Display *d, Window w)
{
    Window root = None, child = None;
    int x = 0, y = 0, rx = 0, ry = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    // XGetGeometry gives a position relative to the parent, so the window's origin is translated
    // into root coordinates.
    XTranslateCoordinates(d, w, root, 0, 0, &rx, &ry, &child);
    return QRect(rx, ry, int(width), int(height));
}

// A window's outer rectangle, X border included, in its parent's coordinates.
QRect outerGeometry(Display *d, Window w)
{
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    // A 100x50 window with a border of 1 gives a 102x52 rectangle.
    return QRect(x, y, int(width + 2 * border), int(height + 2 * border));
}

// The ancestor of a window that is a child of the root window: the
// manager's frame, or the window itself when nobody framed it.
Window topAncestor(Display *d, Window w)
{
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return w;
        // The list of children is freed at each step; only the parent is used.
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
}

} // namespace

XWindow XWindow::of(const QWidget *window)
{
    return window ? ofId(window->winId()) : XWindow();
}

XWindow XWindow::ofId(unsigned long id)
{
    XWindow facts;
    DisplayPtr display(XOpenDisplay(nullptr));
    // With no display or a zero id the result has found false.
    if (!display || !id)
        return facts;
    Display *d = display.get();
    const Window w = Window(id);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes))
        return facts;
    facts.found = true;
    facts.client = rootGeometry(d, w);
    const QList<unsigned long> extents = property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    const Window frameWindow = topAncestor(d, w);
    // A hidden window's stated reach may be left from when it was shown, and
    // some managers leave it stated when they take a window out of its frame.
    facts.frameStated = extents.size() == 4 && attributes.map_state == IsViewable && frameWindow != w;
    if (facts.frameStated)
        facts.frame = facts.client.marginsAdded(QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])));
    else
        facts.frame = outerGeometry(d, frameWindow);
    facts.states = atomNames(d, property(d, w, "_NET_WM_STATE", XA_ATOM));
    facts.allowedActions = atomNames(d, property(d, w, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM));
    // AnyPropertyType accepts whatever type the property was stored with.
    for (unsigned long v : property(d, w, "_MOTIF_WM_HINTS", AnyPropertyType))
        facts.motifHints << quint32(v);
    XSizeHints hints;
    long supplied = 0;
    // Without the PMinSize or PMaxSize flag, minSize and maxSize keep their default values.
    if (XGetWMNormalHints(d, w, &hints, &supplied)) {
        if (hints.flags & PMinSize)
            facts.minSize = QSize(hints.min_width, hints.min_height);
        if (hints.flags & PMaxSize)
            facts.maxSize = QSize(hints.max_width, hints.max_height);
    }
    return facts;
}

bool xWindowManagerRunning()
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Display *d = display.get();
    const QList<unsigned long> check = property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // EWMH requires the root window's check window to name itself in the same property; a root
    // property left behind by a manager that has exited fails the second comparison.
    return !check.isEmpty() && property(d, Window(check.first()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
}

QImage screenPicture(const QRect &area)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display || area.isEmpty())
        return {};
    Display *d = display.get();
    XImage *image = XGetImage(d, DefaultRootWindow(d), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    // If XGetImage returns nothing, an empty picture is returned.
    if (!image)
        return {};
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Shifts by 16, 8 and 0 read 8-bit channels: pixel 0xFF8000 gives (255, 128, 0).
            line[x] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                           int(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

int visiblyDifferentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qMax(a.width() * a.height(), b.width() * b.height());
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            // A pixel counts when any channel differs by more than 24: red 100 against 124 is the
            // same, against 125 it differs.
            if (qAbs(qRed(p[x]) - qRed(q[x])) > 24 || qAbs(qGreen(p[x]) - qGreen(q[x])) > 24
                || qAbs(qBlue(p[x]) - qBlue(q[x])) > 24)
                ++count;
        }
    }
    return count;
}

bool xWindowManagerPlacesItself()
{
    if (!xWindowManagerRunning())
        return false;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Display *d = display.get();
    // True when the running manager does not list _NET_FRAME_EXTENTS among the hints it supports.
    return !atomNames(d, property(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM))
                .contains(QStringLiteral("_NET_FRAME_EXTENTS"));
}
