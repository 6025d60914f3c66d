#include "platform/machine/Keyboard.h"

#include <atomic>

namespace tlm::machine {

namespace {
std::atomic<int> g_speed{31};   // the Windows defaults
std::atomic<int> g_delay{1};
}

int Keyboard::repeatSpeed() { return g_speed; }

bool Keyboard::setRepeatSpeed(int speed)
{
    if (speed < 0 || speed > 31)
        return false;
    g_speed = speed;
    return true;
}

int Keyboard::repeatDelay() { return g_delay; }

bool Keyboard::setRepeatDelay(int delay)
{
    if (delay < 0 || delay > 3)
        return false;
    g_delay = delay;
    return true;
}

} // namespace tlm::machine
