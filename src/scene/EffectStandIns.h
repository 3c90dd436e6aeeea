#pragma once
// The stand-in for the battle's last display-only effect not drawn yet: the
// sinking effect. It draws nothing and keeps only its flags; the battle never
// reads it back. It goes when the real effect lands in this folder.

// The stand-in lives in its own namespace so that the real class, as it
// lands, never meets it at link time; the game code names it as usual.
namespace standin {

class SINKEFFECT {
public:
    void Initialize() { initialised = true; }
    void Stop() { active = false; }
    bool initialised = false;
    bool active = false;
};

} // namespace standin

using standin::SINKEFFECT;
