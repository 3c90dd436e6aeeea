#pragma once
// Small services every subsystem uses: the game's random generator and dice,
// CRC-32, file length, angles in degrees, clamps, vectors and rectangles, and
// the error-report hook of the base services.

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <string_view>

// Random numbers. The whole generator state is randomSeed; the order of the
// draws decides the sequence, so keep every draw where the game makes it.
extern int32_t randomSeed;
void SeedRandom(int seed);
int RandomNumber(); // 0..32767
int RollDice(int count);
int Roll2D6();
int Roll3D6();
int RollD20();
int RollD100();
int RandomRange(int a, int b);
int PickByPercent(); // 0 55 %, 1 15 %, 2 5 %, 3 25 %
uint32_t Factorial(int n);
double FactorialDouble(double x);
int Binomial(int n, int k);

// CRC-32 over the reflected polynomial, started at 0 and never inverted, so a
// message followed by its own CRC (little-endian) has a CRC of 0. The table is
// made by the compiler.
extern const std::array<uint32_t, 256> crcTable;
uint32_t UpdateCrc(int length, uint32_t crc, const void* bytes);
// What CalculateFileCRC returns when it cannot read the file: never 0, the
// value every integrity check takes for an intact file.
constexpr uint32_t kCrcReadFailed = 0xFFFFFFFFu;
// The CRC of a whole file; kCrcReadFailed (and *readOk false) when the file
// cannot be read completely.
uint32_t CalculateFileCRC(std::string_view path, bool* readOk = nullptr);
// Length in bytes, -1 on failure. openMode holds extra open(2) flags; the file
// is always opened for reading only.
int GetFileLength(std::string_view path, int openMode = 0);

// Angles in degrees. The normalisers take one step of 360 only.
int NormalizeAngle(int a);
float NormalizeAngleFloat(float a);
double NormalizeAngleDouble(double a);
int AngleDiff(int from, int to); // -180..180
float AngleDiffFloat(float from, float to);
double AngleDiffDouble(double from, double to);

int Clamp(int v, int lo, int hi); // the upper bound is tested first
float ClampFloat(float v, float lo, float hi); // not-a-number becomes lo
double ClampDouble(double v, double lo, double hi);
int MaxInt(int a, int b);
int MinInt(int a, int b);
float MaxFloat(float a, float b); // on equal values both return b
float MinFloat(float a, float b);

Vec3& VecSub(Vec3& out, Vec3 a, Vec3 b);
Vec3& VecAdd(Vec3& out, Vec3 a, Vec3 b);
Vec3& VecScale(Vec3& out, Vec3 v, float s);
Vec3& VecSet(Vec3& out, float x, float y, float z);
float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2);
Rect& OffsetRectByPoint(Rect& rect, Point p);

// The error-report hook of the base services (catalog, CRC, replay, master
// ship list). It shows nothing unless diagnostics are switched on; a test or
// tool may install its own receiver.
using LogErrorHook = void (*)(const char* message, const char* function);
void LogError(const char* message, const char* function);
void SetLogErrorHook(LogErrorHook hook); // nullptr restores the default
void SetLogErrorToDiagnostics(bool on); // default receiver writes to the log sink
