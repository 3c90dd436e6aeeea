#pragma once
// The formation trace of the battle harness: per division, how far its ships
// lie from their stations while running straight, and its course, printed
// each game minute and summed up at the end.

class FormationTrace {
public:
    // Samples every division after a step; prints a line per division at each new game minute.
    void AfterStep();
    void Finish() const;

private:
    float largestStraightError[2][14] = {};
    float largestError[2][14] = {};
    int lastMinute = -1;
};
