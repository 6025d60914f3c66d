#pragma once
// The keyboard's repeat settings, as Windows exposes them: speed 0 (slow, about
// 2.5 a second) to 31 (fast, about 30 a second) and delay 0 (250 ms) to 3 (1 s).
// They are kept in this process's memory: the desktop's own settings are left
// alone (no X11 client library is linked here, and no shell command is run).

namespace tlm::machine {

class Keyboard {
public:
    static int repeatSpeed();
    static bool setRepeatSpeed(int speed);   // false outside 0..31
    static int repeatDelay();
    static bool setRepeatDelay(int delay);   // false outside 0..3
};

} // namespace tlm::machine
