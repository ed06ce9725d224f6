// The desktop's dark style where only the desktop portal tells it, as GNOME's Dark style: read
// from the portal's settings and followed while the program runs, where the desktop hands Qt no
// colours of its own.
#pragma once

#include <QObject>

// Complete, so that the slot's argument has a metatype through which D-Bus finds it.
#include <QDBusVariant>

class QDBusPendingCallWatcher;

namespace forms {

class PortalColourScheme final : public QObject {
    Q_OBJECT

public:
    // Asks the portal without waiting for it, once QApplication exists; with no session bus, or
    // where the desktop sets the colours itself, does nothing.
    PortalColourScheme();
    // Before the window first shows. Where the portal runs, its answer is moments away: waits
    // for it, a tenth of a second at most, so that the first frame shows the style rather than
    // a light frame that turns dark a millisecond later. Where none runs, waits for nothing but
    // the bus's own answer that none does.
    void AwaitAnswer();

public slots:
    // The portal's change signal; D-Bus delivers only to public slots.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void Follow(bool dark);

    // The portal's answer while it is awaited.
    QDBusPendingCallWatcher* answer_ = nullptr;

    bool darkSet_ = false;
};

} // namespace forms
