#pragma once
// The reports ships and divisions post: at most five on screen, important ones
// pushing out less important ones, each aging away after 20 seconds of real
// time, with the radio voice of the report spoken. One queue serves both
// sides; what the player sees of the other side follows his detection of it.

#include <cstddef>

class Ship;

struct MessageEntry {
    int type = 0;
    Ship* ship = nullptr;
    int parameter = 0;
    int detectionLevel = 0; // the player's detection of the ship when posted
    float timeLeft = 0.0f;
};

class MessageQueue {
public:
    static constexpr int kMaxEntries = 5;
    static constexpr float kShowSeconds = 20.0f;

    // The one entry for all posters: filters by the ship's state and the
    // single-division mode, makes room by priority and adds the report.
    static void Post(int type, Ship* ship, int parameter);
    // Voice and append, no checks.
    static void Add(int type, Ship* ship, int parameter);
    static void Remove(int n);
    static void QueueVoice(int type, Ship* ship);
    // Empties the queue and removes its log file.
    static void Reset();
    // Ages the entries by the game step (so by real time at any game speed)
    // and removes the expired ones; only while the message text is shown.
    static void Draw(float dt);

    static int Count();
    static const MessageEntry& Entry(int n);
    // The entry's text as the player is shown it; false for no such entry.
    static bool FormatEntry(int n, char* text, size_t size);
    // Screen position of entry n (top left) on the 640x480 screen.
    static int EntryTop(int n) { return 10 + 12 * n; }

    // Headless runs write every report to the diagnostics sink as it is posted.
    static void SetLogPosts(bool on);
    // Radio voices asked for since the last reset, and the last voice code.
    static int VoicesQueued();
    static int LastVoice();
};
