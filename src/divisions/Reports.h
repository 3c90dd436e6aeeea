#pragma once
// Where the division code's reports about ships go. The battle's message
// queue receives them; tests plug in a sink of their own.

class Ship;

using DivisionReportSink = void (*)(int messageId, Ship* ship, int parameter);
// nullptr restores the default sink, the battle's message queue.
void SetDivisionReportSink(DivisionReportSink sink);
