#pragma once
// Where the division code's reports about ships go. The battle's message
// queue receives them; tests plug in a sink of their own.

class Ship;

using DivisionReportSink = void (*)(int messageId, Ship* ship, int parameter);
// nullptr restores the default sink, which writes the report's text to the log.
void SetDivisionReportSink(DivisionReportSink sink);
// The report's text for the message id, with "%s" for the ship and "%d" for the parameter; null for others.
const char* DivisionReportFormat(int messageId);
