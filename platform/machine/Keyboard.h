#pragma once
// The keyboard's repeat settings, as Windows exposes them: speed 0 (slow, about
// 2.5 a second) to 31 (fast, about 30 a second) and delay 0 (250 ms) to 3 (1 s).
// Under an X11 desktop (a QGuiApplication on the "xcb" platform) they are read
// from and applied to the X server's keyboard through the X client library;
// elsewhere (offscreen, Wayland, console programs) they are kept in this
// process's memory. No command is ever run for this.

namespace tlm::machine {

class Keyboard
{
public:
    static int repeatSpeed();
    static bool setRepeatSpeed(int speed); // false outside 0..31 or when X refuses
    static int repeatDelay();
    static bool setRepeatDelay(int delay); // false outside 0..3 or when X refuses

    // True when the settings reach the X server.
    static bool appliesToDesktop();

    // Conversions between the Windows settings and milliseconds.
    static int intervalForSpeed(int speed); // ms between two repeats
    static int speedForInterval(int intervalMs);
    static int delayMs(int delay);
    static int delayForMs(int ms);
};

} // namespace tlm::machine
