/*
 * Holds the shared services behind the game's rules: random draws, file checksums, angle and
 * vector arithmetic, and error reports. Every die and range draws through RandomNumber(), which
 * advances the one seed, so an added or dropped draw shifts all later results. CalculateFileCRC()
 * measures a file with GetFileLength(), reads it whole and runs UpdateCrc() over it; failures in
 * both go to LogError(). That hands them to the installed hook, or else to the diagnostics log if
 * it is switched on. The arithmetic helpers keep no state.
 */
#include "base/Utilities.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int32_t randomSeed = 1;

namespace {

// Runs each byte value through eight shift steps, so UpdateCrc() can handle a whole byte with one
// lookup. Entry 128 shifts down to 1 in seven steps and the eighth turns it into 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

// constinit makes the compiler refuse any change that would leave the table to be filled at run
// time.
constinit const std::array<uint32_t, 256> crcTable = MakeCrcTable();

namespace {

LogErrorHook logErrorHook = nullptr;
bool logErrorToDiagnostics = false;

// Scales the draw instead of taking a remainder, so the result is 1 to faces. With six faces, a
// draw of 32767 gives 196602 / 32768 = 5, plus 1 makes 6; a draw of 0 gives 1.
int RollDie(int faces)
{
    return RandomNumber() * faces / 32768 + 1;
}

} // namespace

void SeedRandom(int seed)
{
    randomSeed = seed;
}

int RandomNumber()
{
    // Unsigned so the wrap-around is defined; every machine draws the same stream.
    uint32_t seed = static_cast<uint32_t>(randomSeed) * 22695477u + 1u;
    // The full 32 bits are kept as state, while the caller gets only 15 of the upper ones. From
    // seed 1 the new state is 22695478 and the number returned is 346.
    randomSeed = static_cast<int32_t>(seed);
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

int RollDice(int count)
{
    // A count of zero or less returns 0 and draws nothing.
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += RollDie(6);
    return sum;
}

int Roll2D6()
{
    int a = RollDie(6);
    return a + RollDie(6);
}

int Roll3D6()
{
    int a = RollDie(6);
    int b = RollDie(6);
    return a + b + RollDie(6);
}

int RollD20()
{
    return RollDie(20);
}
int RollD100()
{
    return RollDie(100);
}

int RandomRange(int a, int b)
{
    if (b < a) {
        int t = a;
        a = b;
        b = t;
    }
    // Equal bounds return without a draw, so such a call leaves the random sequence where it was.
    if (a == b)
        return a;
    // Taken in 64 bits because the distance between two ints can exceed an int. For 3 to 7 the
    // width is 5, and a draw of 346 gives 3 + 346 % 5 = 4.
    int64_t width = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + RandomNumber() % width);
}

int PickByPercent()
{
    // Running totals, not single shares, so they must stay ascending and end at 100. An r of 70
    // fails the first two tests, is below 75 and picks 2.
    static const int thresholds[4] = { 55, 70, 75, 100 };
    int r = RandomNumber() * 100 / 32768;
    for (int i = 0; i < 4; ++i) {
        if (r < thresholds[i])
            return i;
    }
    return 3;
}

// Exact up to 12!; from 13! on the product wraps modulo 2^32. An n below 2 gives 1.
uint32_t Factorial(int n)
{
    uint32_t f = 1;
    for (int i = 2; i <= n; ++i)
        f *= static_cast<uint32_t>(i);
    return f;
}

double FactorialDouble(double x)
{
    double f = 1.0;
    for (double i = 2.0; i <= x; i += 1.0)
        f *= i;
    return f;
}

int Binomial(int n, int k)
{
    // Small n stays in exact integers: 5 over 2 is 120 / (2 * 6) = 10. Larger n goes through
    // doubles, since the 32-bit factorial soon wraps.
    if (n <= 8) {
        uint32_t denominator = Factorial(k) * Factorial(n - k);
        if (denominator == 0) // a wild k wraps the product to 0
            return 0;
        return static_cast<int>(Factorial(n) / denominator);
    }
    double q = FactorialDouble(n) / (FactorialDouble(k) * FactorialDouble(n - k));
    // Overflowed factorials give inf or nan; a quotient beyond int is as unusable.
    if (!std::isnormal(q) || q <= 0.0 || q >= 2147483648.0)
        return 50;
    return static_cast<int>(q);
}

// The result can be passed back in as crc to continue over a further block. A length of zero or
// less returns crc unchanged.
uint32_t UpdateCrc(int length, uint32_t crc, const void* bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i)
        crc = (crc >> 8) ^ crcTable[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t CalculateFileCRC(std::string_view path, bool* readOk)
{
    // Set to false up front, so the failure returns below need not touch it.
    if (readOk)
        *readOk = false;
    std::string name(path);
    char message[512];
    int length = GetFileLength(path);
    // An empty file counts as read, with CRC 0. It is settled before the allocation because
    // malloc(0) may return null, which would look like a failure.
    if (length == 0) {
        if (readOk)
            *readOk = true;
        return 0;
    }
    // A length of -1 leaves the buffer null, so a file that could not be measured takes the same
    // exit as a failed allocation.
    unsigned char* buffer
        = length > 0 ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length))) : nullptr;
    if (!buffer) {
        std::snprintf(message, sizeof(message), "Unable to allocate memory for CRC check File: %s  Size: %d",
            name.c_str(), length);
        LogError(message, "CalculateFileCRC()");
        return kCrcReadFailed;
    }
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) {
        std::free(buffer);
        std::snprintf(message, sizeof(message), "Can't find file %s for CRC check", name.c_str());
        LogError(message, "CalculateFileCRC()");
        return kCrcReadFailed;
    }
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    if (got != static_cast<size_t>(length)) {
        // A CRC over a partly filled buffer could pass the integrity check by chance.
        std::free(buffer);
        std::snprintf(message, sizeof(message), "Can't read file %s for CRC check", name.c_str());
        LogError(message, "CalculateFileCRC()");
        return kCrcReadFailed;
    }
    uint32_t crc = UpdateCrc(length, 0, buffer);
    std::free(buffer);
    if (readOk)
        *readOk = true;
    return crc;
}

int GetFileLength(std::string_view path, int openMode)
{
    std::string host = platform::HostPath(path);
    char message[512];
    // The access bits are masked out of openMode, so a caller's flags cannot turn this into an
    // open for writing.
    int fd = ::open(host.c_str(), O_RDONLY | (openMode & ~O_ACCMODE));
    if (fd < 0) {
        std::snprintf(message, sizeof(message), "File not found - %s", std::string(path).c_str());
        LogError(message, "GetFileLength()");
        return -1;
    }
    struct stat st;
    // Measured on the open descriptor, so the length belongs to the file just opened. A directory
    // can be opened for reading too, hence the test for a regular file.
    bool measured = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    off_t end = measured ? st.st_size : -1;
    // The length is returned as an int, so a larger file is reported as a failure instead of being
    // cut to a wrong number.
    if (end < 0 || end > INT_MAX) {
        std::snprintf(message, sizeof(message), "Can't read file %s for some reason", std::string(path).c_str());
        LogError(message, "GetFileLength()");
        return -1;
    }
    return static_cast<int>(end);
}

// Brings -360 to 719 into 0 to 359: -10 becomes 350, but 725 only becomes 365.
int NormalizeAngle(int a)
{
    if (a >= 360)
        return a - 360;
    if (a < 0)
        return a + 360;
    return a;
}

float NormalizeAngleFloat(float a)
{
    if (a >= 360.0f)
        return a - 360.0f;
    if (a < 0.0f)
        return a + 360.0f;
    return a;
}

double NormalizeAngleDouble(double a)
{
    if (a >= 360.0)
        return a - 360.0;
    if (a < 0.0)
        return a + 360.0;
    return a;
}

// The signed short way round, for two angles already in 0 to 359. From 350 to 10, d is -340 and
// becomes 20. Exact opposites keep their sign: 0 to 180 gives 180, 180 to 0 gives -180.
int AngleDiff(int from, int to)
{
    int d = to - from;
    if (d > 180)
        return d - 360;
    if (d < -180)
        return d + 360;
    return d;
}

float AngleDiffFloat(float from, float to)
{
    float d = to - from;
    if (d > 180.0f)
        return d - 360.0f;
    if (d < -180.0f)
        return d + 360.0f;
    return d;
}

double AngleDiffDouble(double from, double to)
{
    double d = to - from;
    if (d > 180.0)
        return d - 360.0;
    if (d < -180.0)
        return d + 360.0;
    return d;
}

int Clamp(int v, int lo, int hi)
{
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}

float ClampFloat(float v, float lo, float hi)
{
    // The negated test also catches not-a-number, which fails every comparison; v > hi is then
    // false too and lo is returned.
    if (!(v >= lo) || v > hi)
        return v > hi ? hi : lo;
    return v;
}

double ClampDouble(double v, double lo, double hi)
{
    if (!(v >= lo) || v > hi)
        return v > hi ? hi : lo;
    return v;
}

int MaxInt(int a, int b)
{
    return a > b ? a : b;
}
int MinInt(int a, int b)
{
    return a < b ? a : b;
}
float MaxFloat(float a, float b)
{
    return a > b ? a : b;
}
float MinFloat(float a, float b)
{
    return a >= b ? b : a;
}

// The operands come by value, so out may be the same vector as a or b.
Vec3& VecSub(Vec3& out, Vec3 a, Vec3 b)
{
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
    return out;
}

Vec3& VecAdd(Vec3& out, Vec3 a, Vec3 b)
{
    out.x = a.x + b.x;
    out.y = a.y + b.y;
    out.z = a.z + b.z;
    return out;
}

Vec3& VecScale(Vec3& out, Vec3 v, float s)
{
    out.x = v.x * s;
    out.y = v.y * s;
    out.z = v.z * s;
    return out;
}

Vec3& VecSet(Vec3& out, float x, float y, float z)
{
    out.x = x;
    out.y = y;
    out.z = z;
    return out;
}

float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    float dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Rect& OffsetRectByPoint(Rect& rect, Point p)
{
    rect.left += p.x;
    rect.right += p.x;
    rect.top += p.y;
    rect.bottom += p.y;
    return rect;
}

void LogError(const char* message, const char* function)
{
    // An installed hook takes the report alone, whatever the diagnostics switch says, and gets
    // empty strings in place of nulls.
    if (logErrorHook) {
        logErrorHook(message ? message : "", function ? function : "");
        return;
    }
    if (logErrorToDiagnostics)
        platform::DebugPrintf("%s - %s\n", function ? function : "", message ? message : "");
}

void SetLogErrorHook(LogErrorHook hook)
{
    logErrorHook = hook;
}
void SetLogErrorToDiagnostics(bool on)
{
    logErrorToDiagnostics = on;
}
