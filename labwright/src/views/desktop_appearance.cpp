#include "views/desktop_appearance.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

#include <cstdlib>

namespace lw {

namespace {

constexpr int portal_timeout_ms = 250;

// The portal wraps the value once (ReadOne) or twice (the older Read).
QVariant unwrap(QVariant value) {
    for (int i = 0; i < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<unsigned> read_colour_scheme(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                                       QString::fromLatin1(method));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, portal_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QVariant value = unwrap(reply.arguments().first());
    bool ok = false;
    const unsigned scheme = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return scheme;
}

}  // namespace

Appearance desktop_appearance() {
    // Without a session bus address, libdbus could try to launch a bus: not worth a start-up.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return Appearance::Light;
    if (!QDBusConnection::sessionBus().isConnected()) return Appearance::Light;
    std::optional<unsigned> scheme = read_colour_scheme("ReadOne");
    if (!scheme) scheme = read_colour_scheme("Read");
    // 1: prefer dark; 0 (no preference), 2 (prefer light) and no answer: light.
    return scheme && *scheme == 1 ? Appearance::Dark : Appearance::Light;
}

}  // namespace lw
