// The portal's color-scheme setting (org.freedesktop.appearance, 1 for dark) and the dark
// palette shown for it. Qt follows it in neither Qt 6.4 nor Qt 6.8 under GNOME: Qt's GTK
// platform theme keeps the GTK theme's light colours and Qt's GNOME theme reads no scheme.
#include "toolkit/qt_desktop_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <array>
#include <optional>

namespace forms {
namespace {

constexpr char PortalService[] = "org.freedesktop.portal.Desktop";
constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char SettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char AppearanceGroup[] = "org.freedesktop.appearance";
constexpr char ColourSchemeKey[] = "color-scheme";
constexpr uint PreferDark = 1;

// The desktops whose own platform theme gives Qt their colour settings: Plasma's and LXQt's, and
// the GTK desktops whose settings daemons name the GTK theme over XSETTINGS, which Qt's GTK
// theme shows. GNOME keeps its GTK theme in both styles and tells the style through the portal.
constexpr std::array ColourSettingDesktops{"KDE", "LXQt", "XFCE", "MATE", "X-Cinnamon", "LXDE"};

// GNOME's dark style (libadwaita's colours): role, active and inactive colour, disabled colour.
struct DarkRole {
    QPalette::ColorRole role;
    QRgb colour;
    QRgb disabled;
};
constexpr std::array DarkRoles{
    DarkRole{QPalette::Window, 0xFF242424, 0xFF242424},
    DarkRole{QPalette::WindowText, 0xFFFFFFFF, 0xFF8A8A8A},
    DarkRole{QPalette::Base, 0xFF1E1E1E, 0xFF1E1E1E},
    DarkRole{QPalette::AlternateBase, 0xFF2A2A2A, 0xFF2A2A2A},
    DarkRole{QPalette::Text, 0xFFFFFFFF, 0xFF8A8A8A},
    DarkRole{QPalette::PlaceholderText, 0xFF8A8A8A, 0xFF5E5E5E},
    DarkRole{QPalette::Button, 0xFF303030, 0xFF2A2A2A},
    DarkRole{QPalette::ButtonText, 0xFFFFFFFF, 0xFF8A8A8A},
    DarkRole{QPalette::BrightText, 0xFFFFFFFF, 0xFFFFFFFF},
    DarkRole{QPalette::Light, 0xFF4A4A4A, 0xFF4A4A4A},
    DarkRole{QPalette::Midlight, 0xFF3A3A3A, 0xFF3A3A3A},
    DarkRole{QPalette::Mid, 0xFF2A2A2A, 0xFF2A2A2A},
    DarkRole{QPalette::Dark, 0xFF161616, 0xFF161616},
    DarkRole{QPalette::Shadow, 0xFF000000, 0xFF000000},
    DarkRole{QPalette::Highlight, 0xFF3584E4, 0xFF3A3A3A},
    DarkRole{QPalette::HighlightedText, 0xFFFFFFFF, 0xFF8A8A8A},
    DarkRole{QPalette::Link, 0xFF78AEED, 0xFF5E5E5E},
    DarkRole{QPalette::LinkVisited, 0xFFC061CB, 0xFF5E5E5E},
    DarkRole{QPalette::ToolTipBase, 0xFF303030, 0xFF303030},
    DarkRole{QPalette::ToolTipText, 0xFFFFFFFF, 0xFFFFFFFF},
};

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// The setting's number, through the variants in which the portal wraps it (Read answers a
// variant holding the variant).
std::optional<uint> SchemeNumber(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    return isNumber ? std::optional(number) : std::nullopt;
}

// The colours of the dark style where the platform has none of its own.
QPalette DarkPalette()
{
    QPalette palette;
    for (const DarkRole& role : DarkRoles) {
        palette.setColor(QPalette::Active, role.role, QColor::fromRgb(role.colour));
        palette.setColor(QPalette::Inactive, role.role, QColor::fromRgb(role.colour));
        palette.setColor(QPalette::Disabled, role.role, QColor::fromRgb(role.disabled));
    }
    return palette;
}

// Whether the desktop hands Qt its own colours through a platform theme, so that its scheme
// holds whatever the portal says.
bool DesktopSetsColours()
{
    // A theme the user named (qt6ct, Qt's GTK theme, ...) is where the user chose the colours.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return true;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    return std::ranges::any_of(ColourSettingDesktops, [&](const char* desktop) {
        return desktops.contains(QLatin1String(desktop), Qt::CaseInsensitive);
    });
}

} // namespace

PortalColourScheme::PortalColourScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (DesktopSetsColours() || !bus.isConnected())
        return;
    // Not waited for here: a portal that is missing, or still starting, holds nothing up.
    QDBusMessage read = QDBusMessage::createMethodCall(QLatin1String(PortalService), QLatin1String(PortalPath),
                                                       QLatin1String(SettingsInterface), QStringLiteral("Read"));
    read << QLatin1String(AppearanceGroup) << QLatin1String(ColourSchemeKey);
    answer_ = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(answer_, &QDBusPendingCallWatcher::finished, this, [this, bus](QDBusPendingCallWatcher* call) mutable {
        answer_ = nullptr;
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            return;
        // Its changes are listened to from here, where the event loop runs: connected before
        // it ran, Qt 6.4 delivered none of the portal's signals (all of them with its D-Bus
        // debug output on); tst_e2e_colour_scheme's live switch shows it. From any sender, as
        // the portal answers from its own unique name.
        bus.connect(QString(), QLatin1String(PortalPath), QLatin1String(SettingsInterface),
                    QStringLiteral("SettingChanged"), this, SLOT(SettingChanged(QString, QString, QDBusVariant)));
        if (const auto number = SchemeNumber(reply.argumentAt(0)))
            Follow(*number == PreferDark);
    });
}

void PortalColourScheme::AwaitAnswer()
{
    constexpr int Patience = 100; // milliseconds
    if (answer_ == nullptr)
        return;
    // The bus answers this itself, and starts nothing to answer it.
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr || !bus->isServiceRegistered(QLatin1String(PortalService)).value())
        return;
    QEventLoop answered;
    connect(answer_, &QDBusPendingCallWatcher::finished, &answered, &QEventLoop::quit);
    QTimer::singleShot(Patience, &answered, &QEventLoop::quit);
    answered.exec(QEventLoop::ExcludeUserInputEvents);
}

void PortalColourScheme::SettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == QLatin1String(AppearanceGroup) && key == QLatin1String(ColourSchemeKey))
        if (const auto number = SchemeNumber(value.variant()))
            Follow(*number == PreferDark);
}

// Dark colours from the platform where it already shows them, else the program's own; back to
// the platform's colours when the style is light again.
void PortalColourScheme::Follow(bool dark)
{
    if (dark == darkSet_)
        return;
    if (dark && IsDark(QApplication::palette()))
        return;
    darkSet_ = dark;
    // An empty palette gives the platform's own back, and with it the platform's later changes.
    QApplication::setPalette(dark ? DarkPalette() : QPalette());
}

} // namespace forms

#include "moc_qt_desktop_scheme.cpp"
