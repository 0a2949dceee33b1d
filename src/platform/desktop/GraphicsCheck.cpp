/*
 * Judges whether OpenGL would be drawn by the processor from the environment first and then from
 * the X server's extensions, without using OpenGL. It also matches Mesa's software renderer names
 * within a GL_RENDERER string.
 */
#include "platform/desktop/GraphicsCheck.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

bool environmentSaysSoftware()
{
    // Trimmed and lowercased, so " False " counts as off, while "1", "yes" or any other non-empty
    // value counts as on.
    const QByteArray value = qgetenv("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    return !value.isEmpty() && value != "0" && value != "false" && value != "no" && value != "n";
}

bool hasExtension(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

} // namespace

bool openGLLikelySoftware()
{
    if (environmentSaysSoftware())
        return true;
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        const QString platform = QGuiApplication::platformName();
        // Outside X, only these four names count as software, so a Wayland platform gives false.
        return platform == u"offscreen" || platform == u"minimal" || platform == u"vnc" || platform == u"linuxfb";
    }
    // Each query is one round trip to the server; the first extension found ends the search.
    for (const char *extension : {"DRI3", "DRI2", "NV-GLX"}) {
        if (hasExtension(x11->connection(), extension))
            return false;
    }
    return true;
}

bool isSoftwareRenderer(QByteArrayView renderer)
{
    // A case-sensitive substring match, so a name that begins with "llvmpipe" and goes on with
    // details still matches.
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (renderer.contains(QByteArrayView(name)))
            return true;
    }
    return false;
}
