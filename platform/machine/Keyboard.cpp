/*
 * Keeps the keyboard repeat speed (0..31) and delay (0..3) in Windows units and converts them to
 * and from milliseconds. When an X display on the xcb platform answers, reads come from the core
 * keyboard's Xkb repeat rate and writes go there first; otherwise the two atomics hold the values
 * for this process. The setters check the range, update X when present, and only then store the
 * value, so the atomics also follow the last accepted value under X. Without TLM_MACHINE_HAVE_X11
 * the X helpers always return false, so only the atomics are used.
 */
#include "platform/machine/Keyboard.h"

#include <QGuiApplication>

#include <atomic>
#include <cmath>

#ifdef TLM_MACHINE_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

namespace tlm::machine {

namespace {

// Starting values, returned only while no X display answers a read.
std::atomic<int> g_speed{31}; // the Windows defaults
std::atomic<int> g_delay{1};

#ifdef TLM_MACHINE_HAVE_X11
Display *x11Display()
{
    // No GUI application, or any platform other than xcb, gives no display, so offscreen and
    // Wayland fall back to the atomics.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

bool xRepeat(unsigned *delayMs, unsigned *intervalMs)
{
    Display *display = x11Display();
    return display && XkbGetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs);
}

bool setXRepeat(unsigned delayMs, unsigned intervalMs)
{
    Display *display = x11Display();
    if (!display)
        return false;
    const bool ok = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs);
    // XSync waits until the server has handled the request, so a read right after sees the new
    // rate.
    XSync(display, False);
    return ok;
}
#else
bool xRepeat(unsigned *, unsigned *)
{
    return false;
}
bool setXRepeat(unsigned, unsigned)
{
    return false;
}
#endif

} // namespace

// Speed 0..31 spans 2.5 to 30 repeats a second, as on Windows.
int Keyboard::intervalForSpeed(int speed)
{
    // Example: speed 0 gives 2.5 a second, so 400 ms; speed 31 gives 30 a second, so lround(33.3)
    // = 33 ms.
    const double rate = 2.5 + qBound(0, speed, 31) * (27.5 / 31.0);
    return int(std::lround(1000.0 / rate));
}

int Keyboard::speedForInterval(int intervalMs)
{
    // A non-positive interval counts as fastest and avoids dividing by zero.
    if (intervalMs <= 0)
        return 31;
    const double rate = 1000.0 / intervalMs;
    return qBound(0, int(std::lround((rate - 2.5) * 31.0 / 27.5)), 31);
}

int Keyboard::delayMs(int delay)
{
    // Delay 0..3 maps to 250, 500, 750 and 1000 ms; other values are clamped first.
    return (qBound(0, delay, 3) + 1) * 250;
}
int Keyboard::delayForMs(int ms)
{
    // Example: 600 ms gives lround(2.4) - 1 = 1; anything under 375 ms gives 0 and anything from
    // 875 ms gives 3.
    return qBound(0, int(std::lround(ms / 250.0)) - 1, 3);
}

bool Keyboard::appliesToDesktop()
{
    unsigned d = 0, i = 0;
    return xRepeat(&d, &i);
}

int Keyboard::repeatSpeed()
{
    unsigned d = 0, i = 0;
    return xRepeat(&d, &i) ? speedForInterval(int(i)) : int(g_speed);
}

int Keyboard::repeatDelay()
{
    unsigned d = 0, i = 0;
    return xRepeat(&d, &i) ? delayForMs(int(d)) : int(g_delay);
}

bool Keyboard::setRepeatSpeed(int speed)
{
    if (speed < 0 || speed > 31)
        return false;
    unsigned d = 0, i = 0;
    // The current delay d is read back so that only the interval changes; if X refuses, g_speed is
    // left as it was.
    if (xRepeat(&d, &i) && !setXRepeat(d, unsigned(intervalForSpeed(speed))))
        return false;
    g_speed = speed;
    return true;
}

bool Keyboard::setRepeatDelay(int delay)
{
    if (delay < 0 || delay > 3)
        return false;
    unsigned d = 0, i = 0;
    if (xRepeat(&d, &i) && !setXRepeat(unsigned(delayMs(delay)), i))
        return false;
    g_delay = delay;
    return true;
}

} // namespace tlm::machine
