/*
 * Turns lines of a description list into 16-bit wave files. ReadDescriptions parses the list. For
 * each entry, MakeSound picks a generator by kind, and EncodeWave packs the result into bytes.
 * Most generators build a mono float buffer by mixing noise, sines and filtered bursts with Mix,
 * and levels are free to pass 1.0 until Normalise sets the peak at the end. Loops are rendered too
 * long and closed by CloseLoop, music is written into a circular stereo buffer, and speech comes
 * from espeak-ng and is roughened by RadioBand. Randomness comes from an Rng seeded by the
 * description, so the order of draws is part of the sound: one extra draw changes whatever is
 * drawn after it.
 */
#include "SoundMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace soundmake {

namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift64*: the same noise on every machine for a seed.
class Rng {
public:
    // The multiply and add spread small seeds such as 1 and 2 far apart, so neighbouring seeds
    // don't start with similar noise.
    explicit Rng(uint64_t seed)
        : state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull)
    {
        // Zero is the one state the shifts and xors can never leave, so it would give silence for
        // ever.
        if (state == 0)
            state = 1;
    }
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is
    // at least 0 and always below 1.
    double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    // Maps Uniform onto -1 up to, but not including, 1.
    double Signed() { return Uniform() * 2.0 - 1.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    // Advanced by every draw, so generators take the Rng by reference; a copy would repeat the
    // same numbers.
    uint64_t state;
};

// RBJ biquad sections.
class Biquad {
public:
    // The default q of 0.7071 gives the flattest pass band, with no bump at the corner.
    static Biquad LowPass(double hz, double q = 0.7071) { return Make(hz, q, 0); }
    static Biquad HighPass(double hz, double q = 0.7071) { return Make(hz, q, 1); }
    static Biquad BandPass(double hz, double q) { return Make(hz, q, 2); }
    // Filters one sample using the last two inputs and outputs. Samples must be fed in order, and
    // one object serves one signal.
    float Run(float x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves first; swapping these lines would lose the sample before last.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }

private:
    // Works out the coefficients for type 0 low pass, 1 high pass, anything else band pass. The
    // returned filter has an empty history.
    static Biquad Make(double hz, double q, int type)
    {
        // Keeps the corner between 10 Hz and just under half the sample rate, where the formulas
        // stay stable. A request below 10 Hz therefore gets 10 Hz.
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        double w = 2.0 * kPi * hz / kRate;
        double alpha = std::sin(w) / (2.0 * q);
        double c = std::cos(w);
        Biquad f;
        double a0 = 1.0 + alpha;
        if (type == 0) {
            f.b0 = (1.0 - c) / 2.0;
            f.b1 = 1.0 - c;
            f.b2 = (1.0 - c) / 2.0;
        } else if (type == 1) {
            f.b0 = (1.0 + c) / 2.0;
            f.b1 = -(1.0 + c);
            f.b2 = (1.0 + c) / 2.0;
        } else {
            // This form of band pass has a gain of 1 at its centre whatever q is, so moving the
            // centre doesn't change the level there.
            f.b0 = alpha;
            f.b1 = 0.0;
            f.b2 = -alpha;
        }
        f.a1 = -2.0 * c;
        f.a2 = 1.0 - alpha;
        // Dividing everything by a0 here lets Run leave a0 out of its sum.
        f.b0 /= a0;
        f.b1 /= a0;
        f.b2 /= a0;
        f.a1 /= a0;
        f.a2 /= a0;
        return f;
    }
    // The defaults pass the signal through unchanged until Make fills them in.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Rounds to the nearest frame instead of cutting off. Seconds must not be negative, since the
// count would wrap to a huge size_t.
size_t Frames(double seconds)
{
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// Looks up a key=value number from the description. The fallback is used only when the key is
// absent: a value that isn't a number reads as 0.
double Param(const Description& d, const char* key, double fallback)
{
    auto it = d.params.find(key);
    if (it == d.params.end())
        return fallback;
    return std::atof(it->second.c_str());
}

// Runs the whole buffer through the filter in place. The filter is passed by value, so its history
// starts as the caller's copy had it and the caller's copy stays untouched. Calling it twice with
// the same settings doubles the steepness of the cut.
void Filter(std::vector<float>& s, Biquad f)
{
    for (float& v : s)
        v = f.Run(v);
}

// White noise between -1 and 1, taking one draw per sample, so a change of length also shifts all
// later draws from the same Rng.
std::vector<float> Noise(Rng& rng, size_t n)
{
    std::vector<float> s(n);
    for (float& v : s)
        v = static_cast<float>(rng.Signed());
    return s;
}

// Adds src scaled by gain into dst from frame at, clipped to dst's length.
void Mix(std::vector<float>& dst, const std::vector<float>& src, size_t at, double gain)
{
    // Whatever runs past the end is dropped, so generators may place a piece near the end without
    // checking that it fits. The sum isn't limited here.
    for (size_t i = 0; i < src.size() && at + i < dst.size(); ++i)
        dst[at + i] += static_cast<float>(src[i] * gain);
}

// A sine whose frequency glides exponentially from f0 to f1 over its life, with an exponential decay.
std::vector<float> Thump(double seconds, double f0, double f1, double tau)
{
    size_t n = Frames(seconds);
    std::vector<float> s(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The glide runs twice as fast as the decay. For 70 to 24 Hz with tau 0.8, the pitch at
        // 0.4 s is 24 + 46 * 0.37, about 41 Hz.
        double f = f1 + (f0 - f1) * std::exp(-t / (tau * 0.5));
        // The phase is summed step by step because the frequency changes; sin(2 pi f t) with a
        // moving f would give the wrong pitch.
        phase += 2.0 * kPi * f / kRate;
        // A 4 ms rise, so the thump doesn't open with a click.
        double attack = std::min(1.0, t / 0.004);
        s[i] = static_cast<float>(std::sin(phase) * std::exp(-t / tau) * attack);
    }
    return s;
}

// Noise through a low pass, shaped by attack and exponential decay.
std::vector<float> Burst(Rng& rng, double seconds, double lowPass, double highPass, double attack, double tau)
{
    std::vector<float> s = Noise(rng, Frames(seconds));
    Filter(s, Biquad::LowPass(lowPass));
    Filter(s, Biquad::LowPass(lowPass));
    // A highPass of 0 means no high pass at all, which keeps the bottom end of heavy guns and
    // blasts.
    if (highPass > 0)
        Filter(s, Biquad::HighPass(highPass));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] *= static_cast<float>(std::min(1.0, t / attack) * std::exp(-t / tau));
    }
    return s;
}

// Decaying inharmonic partials: struck steel.
std::vector<float> Ring(double seconds, double base, double tau, Rng& rng)
{
    static const double ratios[] = { 1.0, 2.76, 5.40, 8.93, 13.34 };
    size_t n = Frames(seconds);
    std::vector<float> s(n);
    for (int k = 0; k < 5; ++k) {
        // Each partial is put up to 2% off its ratio, so two rings with the same base don't sound
        // identical.
        double f = base * ratios[k] * rng.Range(0.98, 1.02);
        double amp = 1.0 / (k + 1);
        // Higher partials die sooner, as they do in struck metal: the fifth lasts a third of tau.
        double decay = tau / (1.0 + 0.5 * k);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            s[i] += static_cast<float>(amp * std::sin(2.0 * kPi * f * t) * std::exp(-t / decay));
        }
    }
    return s;
}

// The long low rumble after a gun or a blast: filtered noise with a slow, uneven swell.
std::vector<float> Roll(Rng& rng, double seconds, double lowPass, double rise, double tau)
{
    std::vector<float> s = Noise(rng, Frames(seconds));
    Filter(s, Biquad::LowPass(lowPass));
    Filter(s, Biquad::LowPass(lowPass));
    // A second, much slower noise drives the loudness, which makes the rumble uneven.
    std::vector<float> wobble = Noise(rng, s.size());
    Filter(wobble, Biquad::LowPass(3.0));
    Filter(wobble, Biquad::LowPass(3.0));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / rise) * std::exp(-t / tau);
        // Fades out over the last fifth so the file ends in silence.
        double tail = std::min(1.0, (seconds - t) / (seconds * 0.2));
        // Two low passes leave very little of the wobble's level, hence the factor of 40 to bring
        // it back to a size that can be heard.
        s[i] *= static_cast<float>(env * tail * (1.0 + 40.0 * wobble[i]));
    }
    return s;
}

// Scales the buffer so its loudest sample sits at peakDb relative to full scale: -3 gives
// 10^(-3/20), about 0.708. Silent or empty buffers are left as they are, which also avoids
// dividing by zero.
void Normalise(std::vector<float>& s, double peakDb)
{
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f)
        return;
    float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& v : s)
        v *= gain;
}

// Ends a loop where it began: the part past the loop's length is crossfaded into its head.
std::vector<float> CloseLoop(const std::vector<float>& s, size_t length)
{
    // The buffer must be at least length long, and the surplus no longer than length. A 10 s loop
    // rendered with 0.5 s extra has its first 0.5 s blended.
    size_t fade = s.size() - length;
    std::vector<float> out(s.begin(), s.begin() + static_cast<long>(length));
    for (size_t i = 0; i < fade; ++i) {
        double w = static_cast<double>(i) / static_cast<double>(fade);
        double in = std::sin(0.5 * kPi * w);
        double outGain = std::cos(0.5 * kPi * w);
        // At i = 0 the output is exactly s[length], the sample that follows the loop's last one,
        // so the jump back is seamless. Sine and cosine weights keep the power steady, because
        // their squares add up to 1; straight-line weights would make noise dip in the middle.
        out[i] = static_cast<float>(s[i] * in + s[length + i] * outGain);
    }
    return out;
}

// A few milliseconds of fade at both ends: no click when a short sound starts or stops.
void SoftEnds(std::vector<float>& s, double seconds = 0.003)
{
    // Limited to half the buffer so the two fades never overlap. An empty buffer gives n = 0 and
    // is left alone.
    size_t n = std::min(Frames(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= w;
        s[s.size() - 1 - i] *= w;
    }
}

// Fires one to eight guns a little apart, each a thump plus a crack, then lays a single roll under
// the whole salvo. The heavy and light branches differ in pitch, decay and spacing.
std::vector<float> Salvo(const Description& d, Rng& rng)
{
    int guns = std::clamp(static_cast<int>(Param(d, "guns", 1)), 1, 8);
    bool heavy = Param(d, "heavy", 1) != 0;
    // The default must hold the last shot: eight heavy guns start at most 7 * 0.18 = 1.26 s in,
    // well inside 3 s.
    double length = Param(d, "length", heavy ? 3.0 : 1.2);
    std::vector<float> s(Frames(length));
    double at = 0.0;
    for (int g = 0; g < guns; ++g) {
        size_t start = Frames(at);
        if (heavy) {
            Mix(s, Thump(1.2, rng.Range(80, 95), rng.Range(32, 40), 0.35), start, 1.0);
            Mix(s, Burst(rng, 0.5, 900, 0, 0.002, 0.07), start, 0.8);
            at += rng.Range(0.07, 0.18);
        } else {
            Mix(s, Thump(0.5, rng.Range(170, 200), rng.Range(80, 95), 0.09), start, 0.8);
            Mix(s, Burst(rng, 0.3, 3200, 150, 0.001, 0.035), start, 1.0);
            at += rng.Range(0.04, 0.09);
        }
    }
    // The roll grows with the number of heavy guns, from 0.56 for one to 0.98 for eight.
    double rollGain = heavy ? 0.5 + 0.06 * guns : 0.35;
    Mix(s, Roll(rng, length, heavy ? 220 : 700, heavy ? 0.08 : 0.03, heavy ? length * 0.35 : length * 0.3), 0,
        rollGain);
    return s;
}

// Layers a dull body, a quieter and brighter hiss that fades more slowly, and forty scattered
// drops.
std::vector<float> Splash(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 1.6);
    std::vector<float> s(Frames(length));
    std::vector<float> body = Burst(rng, length, 1800, 200, 0.02, 0.35);
    Mix(s, body, 0, 1.0);
    std::vector<float> hiss = Burst(rng, length, 6000, 2500, 0.05, 0.5);
    Mix(s, hiss, 0, 0.4);
    // Falling water: small drops after the plume.
    for (int k = 0; k < 40; ++k) {
        double t = rng.Range(0.25, length * 0.85);
        std::vector<float> drop = Burst(rng, 0.05, rng.Range(1500, 4000), 600, 0.001, 0.01);
        // Later drops are quieter: one at 1 s is mixed at 0.25 * 0.37, about 0.09.
        Mix(s, drop, Frames(t), 0.25 * std::exp(-t));
    }
    return s;
}

// Combines a sharp crack, a metallic ring, a low thump and a short roll. The ring parameter sets
// the lowest partial in Hz and tau its decay in seconds.
std::vector<float> Hit(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 1.4);
    std::vector<float> s(Frames(length));
    Mix(s, Burst(rng, 0.2, 7000, 1200, 0.0005, 0.02), 0, 1.0);
    // Starts 2 ms late so the crack is heard ahead of the ring.
    Mix(s, Ring(length, Param(d, "ring", 260), Param(d, "tau", 0.35), rng), Frames(0.002), 0.35);
    Mix(s, Thump(0.6, 140, 60, 0.12), 0, 0.6);
    Mix(s, Roll(rng, length, 500, 0.02, 0.3), 0, 0.25);
    return s;
}

// Builds a thump, a falling rush of air and, from 0.6 s on, a softer burst.
std::vector<float> Torpedo(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 1.8);
    std::vector<float> s(Frames(length));
    Mix(s, Thump(0.6, 110, 55, 0.1), 0, 0.8);
    // Compressed air: a rush whose band falls as the torpedo leaves the tube.
    std::vector<float> air = Noise(rng, Frames(0.9));
    Biquad band = Biquad::BandPass(2000, 1.2);
    for (size_t i = 0; i < air.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The centre is recomputed every 64 samples, which spares a sine and cosine for each one.
        // It falls from 2600 Hz at the start to about 835 Hz at 0.9 s, and never below 400.
        if (i % 64 == 0)
            band = Biquad::BandPass(2200 * std::exp(-t * 1.8) + 400, 1.2);
        air[i] = band.Run(air[i]) * static_cast<float>(std::min(1.0, t / 0.01) * std::exp(-t / 0.25));
    }
    Mix(s, air, Frames(0.01), 1.2);
    Mix(s, Burst(rng, 1.0, 1500, 250, 0.02, 0.3), Frames(0.6), 0.5);
    return s;
}

// Shapes noise into a whistle that swells and drops in pitch. Two equal band passes in series
// narrow it more than one would.
std::vector<float> Incoming(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 1.3);
    double centre = Param(d, "centre", 1400);
    std::vector<float> s = Noise(rng, Frames(length));
    Biquad band = Biquad::BandPass(centre, 2.0);
    Biquad band2 = Biquad::BandPass(centre, 2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Position within the sound, from 0 to just under 1, so pitch and loudness stretch with
        // the length.
        double x = t / length;
        if (i % 64 == 0) {
            // The pitch falls as the shell passes.
            double f = centre * (1.4 - 0.7 * x);
            band = Biquad::BandPass(f, 2.0);
            band2 = Biquad::BandPass(f, 2.0);
        }
        // Loudness climbs with the square of the position and is cut down over the last twentieth,
        // so the peak comes just before the end.
        double env = std::pow(x, 2.0) * std::min(1.0, (1.0 - x) / 0.05);
        s[i] = band2.Run(band.Run(s[i])) * static_cast<float>(env);
    }
    return s;
}

// Lays three groans and sixty bubbles at random places over a long roll, then fades both ends by
// 0.2 s.
std::vector<float> Sinking(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 5.0);
    size_t n = Frames(length);
    std::vector<float> s(n);
    // Hull groans: low tones bending slowly.
    for (int g = 0; g < 3; ++g) {
        // At the default 5 s, a groan starts by 2.5 s and lasts at most 2.5 s, so it's never cut
        // short.
        double start = rng.Range(0.0, length * 0.5);
        double dur = rng.Range(1.2, 2.5);
        double f = rng.Range(45, 70);
        std::vector<float> groan(Frames(dur));
        double phase = 0.0;
        for (size_t i = 0; i < groan.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            // The pitch sinks by 15% over the groan, so the phase has to be accumulated.
            phase += 2.0 * kPi * f * (1.0 - 0.15 * t / dur) / kRate;
            // Half a sine wave: zero at both ends, so the groan needs no extra fade.
            double env = std::sin(kPi * t / dur);
            groan[i]
                = static_cast<float>(env * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase)));
        }
        Mix(s, groan, Frames(start), 0.5);
    }
    // Air escaping in bubbles: short rising chirps.
    for (int k = 0; k < 60; ++k) {
        // Leaves 0.1 s at the end, so each 50 ms bubble fits whole.
        double t0 = rng.Range(0.0, length - 0.1);
        double f0 = rng.Range(250, 700);
        std::vector<float> bubble(Frames(0.05));
        for (size_t i = 0; i < bubble.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            // The phase grows as t + 6t², so the pitch rises as 1 + 12t: a bubble starting at 500
            // Hz ends at 800 Hz.
            bubble[i] = static_cast<float>(std::sin(2 * kPi * f0 * (1 + 6 * t) * t) * std::exp(-t / 0.012));
        }
        Mix(s, bubble, Frames(t0), 0.25);
    }
    Mix(s, Roll(rng, length, 300, 0.5, length), 0, 0.4);
    SoftEnds(s, 0.2);
    return s;
}

// Opens with a deep thump, a burst and a long roll, followed by a second weaker thump at 0.35 s
// and twenty-five scattered bursts that get quieter with time.
std::vector<float> Blast(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 5.0);
    std::vector<float> s(Frames(length));
    Mix(s, Thump(2.0, 70, 24, 0.8), 0, 1.0);
    Mix(s, Burst(rng, 0.8, 2500, 0, 0.001, 0.12), 0, 0.8);
    Mix(s, Roll(rng, length, 180, 0.1, length * 0.4), 0, 0.9);
    Mix(s, Thump(1.0, 60, 30, 0.3), Frames(0.35), 0.5);
    for (int k = 0; k < 25; ++k) {
        double t = rng.Range(0.8, length * 0.7);
        Mix(s, Burst(rng, 0.3, 1800, 200, 0.01, 0.08), Frames(t), 0.2 * std::exp(-t / 2));
    }
    return s;
}

// Mixes a thump and a dull burst with a ring whose loudness is driven by slow noise.
std::vector<float> Collide(const Description& d, Rng& rng)
{
    double length = Param(d, "length", 2.0);
    std::vector<float> s(Frames(length));
    Mix(s, Thump(0.8, 90, 40, 0.25), 0, 0.9);
    Mix(s, Burst(rng, 0.6, 1200, 80, 0.005, 0.15), 0, 0.8);
    // Plates scraping: rings modulated by an uneven grind.
    std::vector<float> scrape = Ring(length, 170, 0.9, rng);
    std::vector<float> grind = Noise(rng, scrape.size());
    Filter(grind, Biquad::LowPass(30));
    // The absolute value turns the slow noise into a loudness that is never negative, and 12 makes
    // up for the level the low pass took away.
    for (size_t i = 0; i < scrape.size(); ++i)
        scrape[i] *= static_cast<float>(std::fabs(grind[i]) * 12.0);
    Mix(s, scrape, Frames(0.05), 0.5);
    SoftEnds(s, 0.1);
    return s;
}

// Loops are made longer by the crossfade and then closed.
std::vector<float> Sea(double length, double fade, Rng& rng)
{
    // Rendered fade seconds longer than the loop; CloseLoop needs that surplus. The same holds for
    // Engine and Fire.
    std::vector<float> s = Noise(rng, Frames(length + fade));
    Filter(s, Biquad::LowPass(900));
    Filter(s, Biquad::LowPass(900));
    std::vector<float> swell = Noise(rng, s.size());
    Filter(swell, Biquad::LowPass(0.7));
    Filter(swell, Biquad::LowPass(0.7));
    std::vector<float> wash = Noise(rng, s.size());
    Filter(wash, Biquad::HighPass(2500));
    for (size_t i = 0; i < s.size(); ++i) {
        // The clamp keeps the level between 0.1 and 1.1, so the sea never falls silent however far
        // the swell goes.
        double level = 0.6 + std::clamp(200.0 * swell[i], -0.5, 0.5);
        // The wash follows the square of the level, so the bright part comes up mostly on the
        // crests: at level 1.1 it's 121 times as strong as at 0.1.
        s[i] = static_cast<float>(s[i] * level + wash[i] * 0.05 * level * level);
    }
    return s;
}

// Sums a base tone with its 2nd, 3rd and 5th multiples, adds low noise and pulses the tones
// slowly. Base is in Hz and moves everything together. The loop needn't hold whole cycles, since
// CloseLoop blends the seam.
std::vector<float> Engine(double length, double fade, double base, Rng& rng)
{
    size_t n = Frames(length + fade);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Pulses at a quarter of the base, between 0.5 and 1.0: 6 times a second for a base of 24.
        double beat = 0.75 + 0.25 * std::sin(2 * kPi * base / 4.0 * t);
        double v = std::sin(2 * kPi * base * t) + 0.6 * std::sin(2 * kPi * 2 * base * t + 0.3)
            + 0.35 * std::sin(2 * kPi * 3 * base * t + 1.1) + 0.2 * std::sin(2 * kPi * 5 * base * t + 2.0);
        s[i] = static_cast<float>(v * beat * 0.4);
    }
    std::vector<float> rumble = Noise(rng, n);
    Filter(rumble, Biquad::LowPass(base * 6));
    Filter(rumble, Biquad::LowPass(base * 6));
    Mix(s, rumble, 0, 2.0);
    return s;
}

// Low noise with random crackles on top. A higher level opens the low pass, raises the roar and
// adds crackles.
std::vector<float> Fire(double length, double fade, int level, Rng& rng)
{
    std::vector<float> s = Noise(rng, Frames(length + fade));
    Filter(s, Biquad::LowPass(250 + 60 * level));
    Filter(s, Biquad::LowPass(250 + 60 * level));
    for (float& v : s)
        v *= static_cast<float>(0.6 + 0.25 * level);
    // Level 1 gives 18 pops a second, so a 10 s loop with its 0.5 s surplus gets 189.
    int pops = static_cast<int>((length + fade) * (6 + 12 * level));
    for (int k = 0; k < pops; ++k) {
        // Stays 30 ms clear of the end, so each 20 ms pop fits whole.
        double t = rng.Range(0.0, length + fade - 0.03);
        std::vector<float> pop = Burst(rng, 0.02, rng.Range(2000, 6000), 500, 0.0005, 0.004);
        Mix(s, pop, Frames(t), rng.Range(0.2, 0.8));
    }
    return s;
}

// Takes no Rng: the sound depends on the description's style and length alone. A style other than
// click or razz gives a very short 3000 Hz tick.
std::vector<float> MenuSound(const Description& d)
{
    std::string style = d.params.count("style") ? d.params.at("style") : "click";
    double length = Param(d, "length", 0.08);
    size_t n = Frames(length);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        if (style == "click") {
            v = (std::sin(2 * kPi * 1600 * t) + 0.5 * std::sin(2 * kPi * 2400 * t)) * std::exp(-t / 0.012);
        } else if (style == "razz") {
            // Two buzzes beating: a refusal.
            double a = std::fmod(110.0 * t, 1.0) < 0.5 ? 1.0 : -1.0;
            double b = std::fmod(117.0 * t, 1.0) < 0.5 ? 1.0 : -1.0;
            // The two square waves, 7 Hz apart, drift in and out of step, and the sum is 1, 0 or
            // -1. The fades are short ramps at each end, the last 30 ms long.
            v = (a + b) * 0.5 * std::min(1.0, t / 0.005) * std::min(1.0, (length - t) / 0.03);
        } else {
            v = std::sin(2 * kPi * 3000 * t) * std::exp(-t / 0.006);
        }
        s[i] = static_cast<float>(v);
    }
    if (style == "razz") {
        // Rounds the square waves' hard edges.
        Biquad lp = Biquad::LowPass(2500);
        Filter(s, lp);
    }
    SoftEnds(s, 0.001);
    return s;
}

// Runs espeak-ng in a child process and waits for it, blocking until it ends. True means it exited
// with status 0; a missing program shows up as the child's exit code 127.
bool RunEspeak(const std::string& voice, const std::string& text, const std::string& wavPath, std::string& error)
{
    // No shell: the words go to espeak-ng as one argument.
    pid_t pid = fork();
    if (pid < 0) {
        error = "cannot start espeak-ng";
        return false;
    }
    if (pid == 0) {
        // The "--" ends the options, so spoken text that starts with a dash isn't taken for one.
        execlp("espeak-ng", "espeak-ng", "-v", voice.c_str(), "-s", "165", "-w", wavPath.c_str(), "--", text.c_str(),
            static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit leaves at once, so the child doesn't run on into the
        // parent's code or flush the parent's buffered output a second time.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "espeak-ng failed for \"" + text + "\" (is espeak-ng installed?)";
        return false;
    }
    return true;
}

// espeak-ng writes 16-bit mono at 22050 Hz; the data chunk is found, not assumed.
bool ReadSpeech(const std::string& path, std::vector<float>& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le32 = [&](size_t p) { return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24; };
    // A missing or empty file also ends up here, as it gives no bytes.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") {
        error = "espeak-ng wrote no wave file";
        return false;
    }
    // Skips the RIFF tag, the size and the WAVE tag, landing on the first chunk.
    size_t p = 12;
    uint32_t rate = 0;
    int channels = 0, bits = 0;
    while (p + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p) + 4);
        uint32_t size = le32(p + 4);
        if (id == "fmt " && p + 24 <= b.size()) {
            // Offsets count from the chunk's start, whose first 8 bytes are its id and size.
            channels = b[p + 10] | b[p + 11] << 8;
            rate = le32(p + 12);
            bits = b[p + 22] | b[p + 23] << 8;
        } else if (id == "data") {
            // There is no resampling, so speech has to arrive at kRate already. The format must
            // also have been read before the data: with no "fmt " chunk yet, rate is 0 and the
            // file is refused.
            if (rate != kRate || channels != 1 || bits != 16) {
                error = "espeak-ng wrote an unexpected format";
                return false;
            }
            // The header may claim more bytes than the file holds, so the end is cut to what was
            // read.
            size_t end = std::min(b.size(), p + 8 + static_cast<size_t>(size));
            for (size_t q = p + 8; q + 1 < end; q += 2)
                out.push_back(static_cast<int16_t>(b[q] | b[q + 1] << 8) / 32768.0f);
            // When no samples were found, the comma expression sets the error and yields false.
            return !out.empty() || (error = "espeak-ng spoke nothing", false);
        }
        // Chunks are padded to an even size, and the pad byte isn't counted in size. After a
        // 16-byte format chunk at 12, the next one starts at 36.
        p += 8 + size + (size & 1);
    }
    error = "espeak-ng's wave file has no data";
    return false;
}

const double kNoteBase[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G from C

// Turns a name such as C4, F#3 or Bb2 into a MIDI number, or -1 if it doesn't parse. A4 gives 12 *
// 5 + 9 = 69. One accidental and one octave digit are allowed, with nothing after them.
int NoteNumber(const std::string& name)
{
    if (name.size() < 2)
        return -1;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        return -1;
    int semis = static_cast<int>(kNoteBase[letter - 'A']);
    size_t p = 1;
    if (name[p] == '#') {
        ++semis;
        ++p;
    } else if (name[p] == 'b') {
        --semis;
        ++p;
    }
    if (p >= name.size() || !std::isdigit(static_cast<unsigned char>(name[p])))
        return -1;
    int octave = name[p] - '0';
    if (p + 1 != name.size())
        return -1;
    return 12 * (octave + 1) + semis;
}

// Equal temperament: 69 is 440 Hz and every 12 steps double it, so 60 is about 261.6 Hz.
double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// One note of an instrument, added into a circular stereo buffer so tails run on into the loop's head.
void PlayNote(std::vector<float>& out, size_t frames, size_t start, double seconds, int midi, const std::string& inst,
    double gain, Rng& rng)
{
    double f = NoteHz(midi);
    // Extra time after the note is released, so its decay can die away instead of being cut off.
    double tail = inst == "pad" ? 1.2 : inst == "drum" ? 1.5 : 0.4;
    size_t n = Frames(seconds + tail);
    double pan = inst == "lead" ? 0.62 : inst == "pad" ? 0.5 : inst == "drum" ? 0.38 : 0.5;
    // The pad's right channel is 0.4% sharp, so the two sides drift against each other and sound
    // wide: at 440 Hz they beat nearly twice a second.
    double detune = inst == "pad" ? 1.004 : 1.0;
    double vibratoPhase = rng.Range(0, 2 * kPi);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env;
        // Stays 0 while the note is held, then counts the time since its release, which starts the
        // release decay.
        double held = std::max(0.0, t - seconds);
        double v = 0.0;
        double left = 0.0, right = 0.0;
        if (inst == "lead") {
            env = std::min(1.0, t / 0.04) * (0.8 + 0.2 * std::exp(-t / 0.2)) * std::exp(-held / 0.12);
            double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t + vibratoPhase) * std::min(1.0, t / 0.3);
            for (int h = 1; h <= 6; ++h)
                v += std::sin(2 * kPi * f * h * vib * t) / (h * h * 0.7 + 0.3);
            left = right = v * env;
        } else if (inst == "pad") {
            env = std::min(1.0, t / 0.35) * std::exp(-held / 0.5);
            left = (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t)) * env;
            right = (std::sin(2 * kPi * f * detune * t) + 0.3 * std::sin(2 * kPi * 2 * f * detune * t)) * env;
        } else if (inst == "bass") {
            env = std::min(1.0, t / 0.01) * std::exp(-t / 0.6) * std::exp(-held / 0.08);
            v = std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2 * f * t);
            left = right = v * env;
        } else { // drum: a timpani stroke on the note
            env = std::min(1.0, t / 0.003) * std::exp(-t / 0.45);
            double bend = 1.0 + 0.08 * std::exp(-t / 0.03);
            v = std::sin(2 * kPi * f * bend * t) + 0.3 * std::sin(2 * kPi * f * 1.5 * t) * std::exp(-t / 0.1);
            left = right = v * env;
        }
        // Wraps past the end to the start, so frames must not be 0. Samples are interleaved, hence
        // the 2.
        size_t at = ((start + i) % frames) * 2;
        // At pan 0.5 both sides have weight 1; the lead's 0.62 gives 0.76 left and 1.24 right.
        out[at] += static_cast<float>(left * gain * (1.0 - pan) * 2.0);
        out[at + 1] += static_cast<float>(right * gain * pan * 2.0);
    }
}

// Reads the score named by the description's text from the data folder and renders all its passes
// into one stereo buffer. It sets out's channels itself and leaves the peak to the caller.
bool MakeMusic(const Description& d, const std::string& dataFolder, Audio& out, std::string& error)
{
    std::ifstream in(dataFolder + "/" + d.text);
    if (!in) {
        error = "cannot read the score " + d.text;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    int tempo = 0, repeat = 0;
    std::vector<std::vector<std::pair<std::vector<int>, double>>> tracks;
    std::vector<std::string> instruments;
    if (!ParseScore(text.str(), tempo, repeat, error, &tracks, &instruments))
        return false;
    // Any track will do for the length, as ParseScore refuses scores whose tracks differ.
    double beats = 0.0;
    for (const auto& [notes, length] : tracks[0])
        beats += length;
    double beatSeconds = 60.0 / tempo;
    // Exactly the length of the loop, with no room for tails, since PlayNote wraps them round. 16
    // beats at tempo 120, repeated twice, make 16 s.
    size_t frames = Frames(beats * beatSeconds * repeat);
    out.channels = 2;
    out.samples.assign(frames * 2, 0.0f);
    Rng rng(d.seed);
    for (int r = 0; r < repeat; ++r) {
        // Each pass builds: the later ones fuller.
        double swell = 0.7 + 0.3 * r / std::max(1, repeat - 1);
        for (size_t k = 0; k < tracks.size(); ++k) {
            double at = r * beats;
            const std::string& inst = instruments[k];
            double gain = inst == "lead" ? 0.28 : inst == "pad" ? 0.12 : inst == "bass" ? 0.3 : 0.35;
            if (inst == "lead" && r == 0)
                gain *= 0.0; // the first pass leaves the tune out: an opening, then the theme
            for (const auto& [notes, length] : tracks[k]) {
                // The notes of a chord share one start. A rest has no notes and only moves the
                // time on. Sounding for 95% of the length leaves a small gap between repeated
                // notes.
                for (int midi : notes)
                    PlayNote(out.samples, frames, Frames(at * beatSeconds), length * beatSeconds * 0.95, midi, inst,
                        gain * swell, rng);
                at += length;
            }
        }
    }
    return true;
}

} // namespace

// Checks a score and, where the pointers aren't null, hands back its tracks and instruments,
// matched by index. Each track is a list of chords with lengths in beats. The two lists are filled
// only on success, but tempo and repeat are written as they are read, even if a later line fails.
bool ParseScore(const std::string& text, int& tempo, int& repeat, std::string& error,
    std::vector<std::vector<std::pair<std::vector<int>, double>>>* tracksOut, std::vector<std::string>* instrumentsOut)
{
    std::istringstream lines(text);
    std::string line;
    std::vector<std::vector<std::pair<std::vector<int>, double>>> tracks;
    std::vector<std::string> instruments;
    std::vector<double> lengths;
    // 0 stands for "not given" and is refused at the end, while repeat may be left out and then
    // means one pass.
    tempo = 0;
    repeat = 1;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Whole-line comments only: '#' also marks a sharp.
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        auto fail = [&](const std::string& why) {
            error = "score line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (word == "tempo") {
            if (!(words >> tempo) || tempo < 40 || tempo > 240)
                return fail("tempo must be 40 to 240");
        } else if (word == "repeat") {
            if (!(words >> repeat) || repeat < 1 || repeat > 16)
                return fail("repeat must be 1 to 16");
        } else if (word == "track") {
            std::string inst;
            if (!(words >> inst) || (inst != "lead" && inst != "pad" && inst != "bass" && inst != "drum"))
                return fail("instrument must be lead, pad, bass or drum");
            // A track may run on over several lines: the following lines that start with '|'.
            std::vector<std::pair<std::vector<int>, double>> notes;
            double total = 0.0;
            std::string body = line.substr(line.find(inst) + inst.size());
            // Remembers where the next line starts, so a line read ahead that isn't a continuation
            // can be given back. A blank line or a comment also ends the track.
            std::streampos mark = lines.tellg();
            std::string more;
            while (std::getline(lines, more)) {
                size_t first = more.find_first_not_of(" \t");
                if (first == std::string::npos || more[first] != '|') {
                    // Reading the last line can set the end-of-file flag, so the state is cleared
                    // before going back.
                    lines.clear();
                    lines.seekg(mark);
                    break;
                }
                // Continuation lines are consumed here, so they must be counted here to keep later
                // line numbers right.
                ++number;
                body += " " + more.substr(first + 1);
                mark = lines.tellg();
            }
            std::istringstream items(body);
            std::string item;
            while (items >> item) {
                if (item == "|")
                    continue;
                size_t colon = item.find(':');
                if (colon == std::string::npos)
                    return fail("note " + item + " has no length");
                double beats = std::atof(item.c_str() + colon + 1);
                // Written as a negated test so that a NaN fails too. Text that isn't a number
                // reads as 0 and is refused as well.
                if (!(beats > 0.0 && beats <= 16.0))
                    return fail("note " + item + " has a bad length");
                std::vector<int> chord;
                std::string names = item.substr(0, colon);
                // "r" is a rest and keeps an empty chord. "C4+E4+G4:2" becomes 60, 64, 67 for 2
                // beats.
                if (names != "r") {
                    size_t p = 0;
                    // The equals sign lets a trailing plus, as in "C4+", reach NoteNumber as an
                    // empty name and be refused.
                    while (p <= names.size()) {
                        size_t plus = names.find('+', p);
                        std::string one = names.substr(p, plus == std::string::npos ? std::string::npos : plus - p);
                        int midi = NoteNumber(one);
                        // Catches the -1 of a bad name and limits the range to C0 through C9.
                        if (midi < 12 || midi > 120)
                            return fail("unknown note " + one);
                        chord.push_back(midi);
                        if (plus == std::string::npos)
                            break;
                        p = plus + 1;
                    }
                }
                notes.emplace_back(chord, beats);
                total += beats;
            }
            if (notes.empty())
                return fail("empty track");
            tracks.push_back(notes);
            instruments.push_back(inst);
            lengths.push_back(total);
        } else {
            error = "score line " + std::to_string(number) + ": unknown word " + word;
            return false;
        }
    }
    if (tempo == 0 || tracks.empty()) {
        error = "the score needs a tempo and at least one track";
        return false;
    }
    for (double l : lengths) {
        // Lengths are sums of fractions and can differ in the last bits, so they are compared with
        // a tolerance.
        if (std::fabs(l - lengths[0]) > 1e-9) {
            error = "the score's tracks differ in length";
            return false;
        }
    }
    if (tracksOut)
        *tracksOut = tracks;
    if (instrumentsOut)
        *instrumentsOut = instruments;
    return true;
}

// Makes clean speech sound like a radio message: padded with 0.18 s at each end, band-limited,
// overdriven and laid over hiss. The result isn't normalised; MakeSound does that.
Audio RadioBand(const std::vector<float>& speech, uint32_t seed)
{
    Rng rng(seed);
    size_t lead = Frames(0.18);
    std::vector<float> s(lead + speech.size() + lead, 0.0f);
    std::copy(speech.begin(), speech.end(), s.begin() + static_cast<long>(lead));
    // A radio's narrow band.
    for (int k = 0; k < 2; ++k) {
        Filter(s, Biquad::HighPass(300));
        Filter(s, Biquad::LowPass(3000));
    }
    // Brings the peak to 1 first, so the overdrive below bites equally on quiet and loud speech.
    // It leaves 1 at 1 but lifts 0.5 to about 0.82.
    Normalise(s, 0.0);
    // Overdriven a little, as a set turned up.
    for (float& v : s)
        v = static_cast<float>(std::tanh(2.2 * v) / std::tanh(2.2));
    // Static under the words, and the squelch opening and closing.
    std::vector<float> hiss = Noise(rng, s.size());
    Filter(hiss, Biquad::HighPass(800));
    Filter(hiss, Biquad::LowPass(2600));
    Filter(hiss, Biquad::LowPass(2600));
    Mix(s, hiss, 0, 0.12);
    // Both clicks fall inside the padding, clear of the words: the first at 0.05 s, the second
    // ending 0.06 s before the end.
    for (size_t at : { Frames(0.05), s.size() - Frames(0.11) }) {
        std::vector<float> burst = Burst(rng, 0.05, 2500, 500, 0.0005, 0.012);
        Mix(s, burst, at, 3.0);
    }
    // Nothing the band let through is left above it.
    for (int k = 0; k < 2; ++k)
        Filter(s, Biquad::LowPass(3200));
    SoftEnds(s, 0.01);
    Audio a;
    a.samples = s;
    return a;
}

// Reads one sound per line: path, kind, seed, then key=value pairs and free text. Entries are
// appended to out, and reading stops at the first bad line, leaving the earlier ones in place.
bool ReadDescriptions(const std::string& path, std::vector<Description>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        Description d;
        d.line = number;
        std::string seed;
        if (!(words >> d.path >> d.kind >> seed)) {
            error = path + ":" + std::to_string(number) + ": expected a path, a kind and a seed";
            return false;
        }
        d.seed = static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10));
        // The shortest path allowed is 9 characters, such as Sfx\a.wav, and the size test must
        // come before the substr, which would wrap on a shorter one. Since main joins the path to
        // the output folder, ".." and "/" are refused.
        if (d.path.rfind("Sfx\\", 0) != 0 || d.path.size() < 9 || d.path.substr(d.path.size() - 4) != ".wav"
            || d.path.find("..") != std::string::npos || d.path.find('/') != std::string::npos) {
            error = path + ":" + std::to_string(number) + ": the file must be Sfx\\...\\name.wav";
            return false;
        }
        std::string word;
        std::string rest;
        while (words >> word) {
            size_t eq = word.find('=');
            // Pairs count only before the first plain word; after it, a word with "=" joins the
            // text. For a voice every word is speech, so it can't set parameters such as peak.
            if (eq != std::string::npos && rest.empty() && d.kind != "voice")
                d.params[word.substr(0, eq)] = word.substr(eq + 1);
            else
                rest += (rest.empty() ? "" : " ") + word;
        }
        if (d.kind == "voice") {
            // The first word is the espeak-ng voice, the rest the words spoken.
            size_t space = rest.find(' ');
            if (space == std::string::npos) {
                error = path + ":" + std::to_string(number) + ": a voice needs a language and words";
                return false;
            }
            d.params["voice"] = rest.substr(0, space);
            d.text = rest.substr(space + 1);
        } else {
            d.text = rest;
        }
        out.push_back(d);
    }
    return true;
}

// Renders one description into out, which is cleared first. On false, error says why. Each sound
// starts its own Rng, so adding or reordering other descriptions doesn't change it.
bool MakeSound(const Description& d, const std::string& dataFolder, Audio& out, std::string& error)
{
    Rng rng(d.seed);
    double peak = Param(d, "peak", -3.0);
    out = Audio();
    std::vector<float> s;
    double loopLength = Param(d, "loop", 0.0);
    double fade = 0.5;
    if (d.kind == "salvo")
        s = Salvo(d, rng);
    else if (d.kind == "splash")
        s = Splash(d, rng);
    else if (d.kind == "hit")
        s = Hit(d, rng);
    else if (d.kind == "torpedo")
        s = Torpedo(d, rng);
    else if (d.kind == "incoming")
        s = Incoming(d, rng);
    else if (d.kind == "sinking")
        s = Sinking(d, rng);
    else if (d.kind == "blast")
        s = Blast(d, rng);
    else if (d.kind == "collide")
        s = Collide(d, rng);
    else if (d.kind == "menu")
        s = MenuSound(d);
    else if (d.kind == "sea")
        s = Sea(loopLength, fade, rng);
    else if (d.kind == "engine")
        s = Engine(loopLength, fade, Param(d, "base", 24), rng);
    else if (d.kind == "fire")
        s = Fire(loopLength, fade, static_cast<int>(Param(d, "level", 1)), rng);
    else if (d.kind == "music") {
        if (!MakeMusic(d, dataFolder, out, error))
            return false;
        // No SoftEnds or CloseLoop here: the circular buffer already joins up, and a fade would
        // put a gap in the loop.
        Normalise(out.samples, peak);
        return true;
    } else if (d.kind == "voice") {
        char temp[] = "/tmp/soundmake-XXXXXX";
        // Creates the file and writes its name into temp. The descriptor is closed at once because
        // espeak-ng opens the file by name.
        int fd = mkstemp(temp);
        if (fd < 0) {
            error = "cannot make a scratch file";
            return false;
        }
        close(fd);
        std::vector<float> speech;
        bool ok = RunEspeak(d.params.at("voice"), d.text, temp, error) && ReadSpeech(temp, speech, error);
        // Removed before the result is looked at, so the scratch file goes away on failure too.
        unlink(temp);
        if (!ok)
            return false;
        out = RadioBand(speech, d.seed);
        Normalise(out.samples, peak);
        return true;
    } else {
        error = "unknown kind " + d.kind;
        return false;
    }
    if (d.kind == "sea" || d.kind == "engine" || d.kind == "fire") {
        // At least one second keeps the 0.5 s crossfade shorter than the loop, as CloseLoop
        // requires.
        if (loopLength < 1.0) {
            error = "a loop needs loop= of at least one second";
            return false;
        }
        s = CloseLoop(s, Frames(loopLength));
    } else {
        SoftEnds(s);
    }
    // Comes last because the crossfade and the end fades can both change the peak.
    Normalise(s, peak);
    out.samples = s;
    return true;
}

// Packs the samples as a 16-bit PCM wave file with a 44-byte header, low byte first whatever the
// machine. Stereo samples must already be interleaved.
std::vector<uint8_t> EncodeWave(const Audio& audio)
{
    // The vector counts each channel's samples separately, so two bytes apiece covers mono and
    // stereo alike.
    uint32_t dataSize = static_cast<uint32_t>(audio.samples.size() * 2);
    uint16_t block = static_cast<uint16_t>(audio.channels * 2);
    std::vector<uint8_t> b(44 + static_cast<size_t>(dataSize));
    size_t at = 0;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](uint16_t v) {
        b[at++] = static_cast<uint8_t>(v);
        b[at++] = static_cast<uint8_t>(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b[at++] = static_cast<uint8_t>(t[i]);
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes, so it's 44 - 8 = 36 plus the
    // data.
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(audio.channels));
    put32(kRate);
    // Bytes per second, where a block is one frame across all channels: 2 bytes for mono, 4 for
    // stereo.
    put32(kRate * block);
    put16(block);
    put16(16);
    tag("data");
    put32(dataSize);
    for (float v : audio.samples) {
        // The clamp stops a sample beyond full scale from wrapping round to the opposite sign.
        // Full scale is 32767 both ways, so -1.0 becomes -32767.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return b;
}

} // namespace soundmake
