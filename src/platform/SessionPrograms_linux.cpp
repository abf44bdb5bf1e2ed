#include "platform/ProcessProtection.h"

// The programs a Linux desktop session lives on, by name, one table for
// every screen that ends processes. Ending one of them locks the user's
// passwords, ends the session, takes away admin prompts, shortcuts,
// notifications or the panel until the next login. An entry ending in "*"
// is a prefix; every other entry is a whole name, compared exactly with
// the executable's name, the command name and the first argument's name.
// Ordinary programs (a browser, an editor, a script) are not here.
namespace Platform {

const QStringList& sessionProcessNames()
{
    static const QStringList names = {
        // Init, the service managers and login.
        QStringLiteral("init"), QStringLiteral("systemd"), QStringLiteral("systemd-*"),
        QStringLiteral("gdm*"), QStringLiteral("sddm"), QStringLiteral("lightdm"), QStringLiteral("login"),
        QStringLiteral("agetty"), QStringLiteral("sshd"),

        // Display servers, compositors, window managers.
        QStringLiteral("Xorg"), QStringLiteral("Xwayland"), QStringLiteral("Xvfb"), QStringLiteral("xinit"),
        QStringLiteral("kwin_*"), QStringLiteral("xfwm4"), QStringLiteral("mutter"),
        QStringLiteral("mutter-x11-frames"), QStringLiteral("openbox"), QStringLiteral("sway"),
        QStringLiteral("Hyprland"), QStringLiteral("weston"), QStringLiteral("labwc"), QStringLiteral("wayfire"),
        QStringLiteral("river"), QStringLiteral("niri"),

        // Session managers and the programs that start a session.
        QStringLiteral("gnome-session*"), QStringLiteral("ksmserver"), QStringLiteral("plasma_session"),
        QStringLiteral("startplasma-*"), QStringLiteral("xfce4-session"), QStringLiteral("startxfce4"),
        QStringLiteral("lxqt-session"), QStringLiteral("startlxqt"), QStringLiteral("lxsession"),
        QStringLiteral("dbus-run-session"), QStringLiteral("uwsm"),

        // Desktop shells, panels and desktops.
        QStringLiteral("gnome-shell"), QStringLiteral("gnome-shell-calendar-server"), QStringLiteral("plasmashell"),
        QStringLiteral("xfce4-panel"), QStringLiteral("xfdesktop"), QStringLiteral("lxqt-panel"),
        QStringLiteral("waybar"), QStringLiteral("swaybar"), QStringLiteral("wf-panel"),

        // Secrets and keyrings; ssh and gpg agents.
        QStringLiteral("gnome-keyring-daemon"), QStringLiteral("kwalletd"), QStringLiteral("kwalletd5"),
        QStringLiteral("kwalletd6"), QStringLiteral("ksecretd"), QStringLiteral("ssh-agent"),
        QStringLiteral("gpg-agent"), QStringLiteral("gcr-ssh-agent"),

        // Polkit and the authentication agents of every desktop.
        QStringLiteral("polkitd"), QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"), QStringLiteral("polkit-mate-authentication-agent-1"),
        QStringLiteral("lxqt-policykit-agent"), QStringLiteral("lxpolkit"), QStringLiteral("xfce-polkit"),
        QStringLiteral("hyprpolkitagent"),

        // Global shortcuts.
        QStringLiteral("kglobalaccel5"), QStringLiteral("kglobalacceld"), QStringLiteral("lxqt-globalkeysd"),

        // Message buses, accessibility and input methods.
        QStringLiteral("dbus-daemon"), QStringLiteral("dbus-broker"), QStringLiteral("dbus-broker-launch"),
        QStringLiteral("at-spi-bus-launcher"), QStringLiteral("at-spi2-registryd"), QStringLiteral("kaccess"),
        QStringLiteral("ibus-daemon"), QStringLiteral("ibus-*"), QStringLiteral("fcitx"), QStringLiteral("fcitx5"),

        // Portals, the document portal and the permission store; gvfs.
        QStringLiteral("xdg-desktop-portal*"), QStringLiteral("xdg-document-portal"),
        QStringLiteral("xdg-permission-store"), QStringLiteral("gvfsd*"), QStringLiteral("gvfs-*"),

        // Settings daemons.
        QStringLiteral("gsd-*"), QStringLiteral("kded5"), QStringLiteral("kded6"), QStringLiteral("dconf-service"),
        QStringLiteral("xfsettingsd"), QStringLiteral("xfconfd"), QStringLiteral("xsettingsd"),

        // Power and activities.
        QStringLiteral("org_kde_powerdevil"), QStringLiteral("xfce4-power-manager"),
        QStringLiteral("lxqt-powermanagement"), QStringLiteral("kactivitymanagerd"),

        // File indexers.
        QStringLiteral("tracker-miner-*"), QStringLiteral("tracker-extract*"), QStringLiteral("localsearch-*"),
        QStringLiteral("baloo_file*"),

        // Notification daemons.
        QStringLiteral("xfce4-notifyd"), QStringLiteral("lxqt-notificationd"), QStringLiteral("notification-daemon"),
        QStringLiteral("mako"), QStringLiteral("dunst"), QStringLiteral("swaync"), QStringLiteral("fnott"),

        // Tray proxies and network applets.
        QStringLiteral("xembedsniproxy"), QStringLiteral("snixembed"), QStringLiteral("nm-applet"),
        QStringLiteral("nm-tray"),

        // Sound, disks and the network.
        QStringLiteral("pipewire*"), QStringLiteral("wireplumber"), QStringLiteral("pulseaudio"),
        QStringLiteral("udisksd"), QStringLiteral("NetworkManager"),
    };
    return names;
}

} // namespace Platform
