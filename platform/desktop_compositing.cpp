/*
 * Asks the X server on each call whether anyone owns the compositing selection of the default
 * screen. That takes two round trips that wait for a reply, first for the atom and then for its
 * owner. Without an X11 connection, or in a build without XCB, the answer is true.
 */
#include "desktop_compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#if defined(STIKORA_HAVE_XCB) && QT_CONFIG(xcb)
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The X screen the program's connection was opened on: the one DISPLAY names.
int DefaultScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes XCB read DISPLAY: ":1.2" gives screen 2, ":0" gives 0. On success the host
    // string is ours to free.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

// XCB replies are malloc'ed and owned by the caller, hence std::free.
template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

bool CompositorRuns(xcb_connection_t* connection) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreenNumber());
    // An atom nobody has made yet: no compositor has ever run on this server.
    const TReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()),
            nullptr),
        &std::free);
    // A null reply means the request failed, which counts as no compositor.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const TReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace
#endif

bool TDesktopCompositing::WindowsComposited() const {
#if defined(STIKORA_HAVE_XCB) && QT_CONFIG(xcb)
    if (const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* connection = x11->connection())
                return CompositorRuns(connection);
#endif
    return true;
}
