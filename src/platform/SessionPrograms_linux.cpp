#include "platform/ProcessProtection.h"

// The programs a Linux desktop session lives on, by name, one table for
// every screen that ends processes. Ending one of them locks the user's
// passwords, ends the session, takes away admin prompts, shortcuts,
// notifications or the panel until the next login. An entry ending in "*"
// is a prefix; every other entry is a whole name, compared exactly with
// the executable's name, the command name, the first argument's name and,
// for a program run by a shell or an interpreter, the script's name. A
// prefix stands only where every program it catches is the session's (a
// settings window such as ibus-setup or gnome-session-properties is not).
// Ordinary programs (a browser, an editor, a script) are not here.
namespace Platform {

const QStringList& sessionProcessNames()
{
    static const QStringList names = {
        // Init, the service managers and login.
        QStringLiteral("init"), QStringLiteral("systemd"), QStringLiteral("systemd-*"),
        QStringLiteral("gdm"), QStringLiteral("gdm3"), QStringLiteral("gdm-binary"), QStringLiteral("gdm-session-worker"),
        QStringLiteral("gdm-x-session"), QStringLiteral("gdm-wayland-session"), QStringLiteral("gdm-simple-slave"),
        QStringLiteral("sddm"), QStringLiteral("lightdm"), QStringLiteral("login"),
        QStringLiteral("agetty"), QStringLiteral("sshd"),

        // Display servers, compositors, window managers.
        QStringLiteral("Xorg"), QStringLiteral("Xwayland"), QStringLiteral("Xvfb"), QStringLiteral("xinit"),
        QStringLiteral("kwin_*"), QStringLiteral("xfwm4"), QStringLiteral("mutter"),
        QStringLiteral("mutter-x11-frames"), QStringLiteral("openbox"), QStringLiteral("sway"),
        QStringLiteral("Hyprland"), QStringLiteral("weston"), QStringLiteral("labwc"), QStringLiteral("wayfire"),
        QStringLiteral("river"), QStringLiteral("niri"), QStringLiteral("start-hyprland"), QStringLiteral("dwl"),
        QStringLiteral("hikari"), QStringLiteral("cage"),
        // X window managers and compositors: ending one takes every window's
        // frame, focus and keys, or the whole X session, with it.
        QStringLiteral("i3"), QStringLiteral("i3bar"), QStringLiteral("bspwm"), QStringLiteral("sxhkd"),
        QStringLiteral("awesome"), QStringLiteral("dwm"), QStringLiteral("xmonad"),
        QStringLiteral("xmonad-x86_64-linux"), QStringLiteral("herbstluftwm"), QStringLiteral("qtile"),
        QStringLiteral("spectrwm"), QStringLiteral("leftwm"), QStringLiteral("fluxbox"), QStringLiteral("blackbox"),
        QStringLiteral("icewm"), QStringLiteral("icewm-session"), QStringLiteral("jwm"), QStringLiteral("fvwm"),
        QStringLiteral("fvwm3"), QStringLiteral("enlightenment"), QStringLiteral("enlightenment_start"),
        QStringLiteral("marco"), QStringLiteral("metacity"), QStringLiteral("muffin"), QStringLiteral("compiz"),
        QStringLiteral("budgie-wm"), QStringLiteral("picom"), QStringLiteral("compton"),

        // Session managers and the programs that start a session.
        QStringLiteral("gnome-session"), QStringLiteral("gnome-session-binary"), QStringLiteral("gnome-session-ctl"),
        QStringLiteral("gnome-session-service"), QStringLiteral("cinnamon-session"), QStringLiteral("mate-session"),
        QStringLiteral("ksmserver"), QStringLiteral("plasma_session"),
        QStringLiteral("startplasma-*"), QStringLiteral("xfce4-session"), QStringLiteral("startxfce4"),
        QStringLiteral("lxqt-session"), QStringLiteral("startlxqt"), QStringLiteral("lxsession"),
        QStringLiteral("dbus-run-session"), QStringLiteral("uwsm"),

        // Desktop shells, panels and desktops.
        QStringLiteral("gnome-shell"), QStringLiteral("gnome-shell-calendar-server"), QStringLiteral("plasmashell"),
        QStringLiteral("xfce4-panel"), QStringLiteral("xfdesktop"), QStringLiteral("lxqt-panel"),
        QStringLiteral("waybar"), QStringLiteral("swaybar"), QStringLiteral("wf-panel"), QStringLiteral("cinnamon"),
        QStringLiteral("mate-panel"), QStringLiteral("budgie-panel"), QStringLiteral("lxqt-runner"),

        // Wallpaper and the desktop's icons (pcmanfm-qt only with --desktop,
        // in sessionProgramArguments()).
        QStringLiteral("swaybg"), QStringLiteral("hyprpaper"), QStringLiteral("swww-daemon"), QStringLiteral("wpaperd"),
        QStringLiteral("wbg"), QStringLiteral("nemo-desktop"),

        // Idle watchers and screen lockers: ending one silently stops the
        // automatic lock until the next login, or unlocks the screen.
        QStringLiteral("swayidle"), QStringLiteral("swaylock"), QStringLiteral("hypridle"), QStringLiteral("hyprlock"),
        QStringLiteral("xscreensaver"), QStringLiteral("xscreensaver-systemd"), QStringLiteral("xfce4-screensaver"),
        QStringLiteral("light-locker"), QStringLiteral("gnome-screensaver"), QStringLiteral("mate-screensaver"),
        QStringLiteral("cinnamon-screensaver"), QStringLiteral("xss-lock"), QStringLiteral("xautolock"),
        QStringLiteral("xidlehook"), QStringLiteral("i3lock"), QStringLiteral("waylock"), QStringLiteral("gtklock"),
        QStringLiteral("kscreenlocker_greet"),

        // Display setup and the desktop's services: outputs, system
        // figures, global menus, calendars and accounts, Bluetooth, the
        // clipboard watcher.
        QStringLiteral("kanshi"), QStringLiteral("shikane"), QStringLiteral("kscreen_backend_launcher"),
        QStringLiteral("ksystemstats"), QStringLiteral("gmenudbusmenuproxy"), QStringLiteral("blueman-applet"),
        QStringLiteral("blueman-tray"), QStringLiteral("evolution-source-registry"),
        QStringLiteral("evolution-calendar-factory"), QStringLiteral("evolution-addressbook-factory"),
        QStringLiteral("goa-daemon"), QStringLiteral("goa-identity-service"), QStringLiteral("wl-paste"),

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
        QStringLiteral("ibus-daemon"), QStringLiteral("ibus-x11"), QStringLiteral("ibus-portal"),
        QStringLiteral("ibus-dconf"), QStringLiteral("ibus-memconf"), QStringLiteral("ibus-ui-gtk3"),
        QStringLiteral("ibus-extension-gtk3"), QStringLiteral("ibus-wayland"), QStringLiteral("ibus-engine-*"),
        QStringLiteral("fcitx"), QStringLiteral("fcitx5"),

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

const QList<SessionProgramArgument>& sessionProgramArguments()
{
    static const QList<SessionProgramArgument> programs = {
        // The LXQt and LXDE file managers draw the desktop when started so.
        {QStringLiteral("pcmanfm-qt"), QStringLiteral("--desktop")},
        {QStringLiteral("pcmanfm"), QStringLiteral("--desktop")},
    };
    return programs;
}

} // namespace Platform
