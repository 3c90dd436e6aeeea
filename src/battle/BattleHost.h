#pragma once
// What the battle asks of the program around it: the screen it is shown on,
// the pointer, the alert box, frame statistics. The game installs its own
// host; without one (the harness, tests, fuzzing) the battle runs headless.

class BattleHost {
public:
    virtual ~BattleHost() = default;
    // Shows an alert the player must see; the headless host logs it and keeps
    // the five-second wait through the injectable sleep.
    virtual void ShowAlert(const char* text);
    virtual void SetBusyCursor(bool busy) { }
    // The battle screen opens (view above the panels, map closed, music and
    // the opening film) and closes (whole-screen view, the scene reset).
    virtual void OpenBattleScreen(bool freshlyLoaded) { }
    virtual void CloseBattleScreen() { }
    // Frames per second over the last frames while the battle is shown; false when nothing is shown.
    virtual bool MeasuredFrameRate(float& rate) const { return false; }
    // The victory screens after the last frame, while the battle still stands; not when the player left the program.
    virtual void ShowVictoryScreens() { }
    // The screen the battle screen is about to hand over to; 0 for none.
    virtual int Redirect() const { return 0; }
};

BattleHost& Host();
// nullptr restores the headless host.
void SetBattleHost(BattleHost* host);
