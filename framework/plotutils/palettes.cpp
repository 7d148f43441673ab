/*
 * Makes contour palettes in two stages and turns wavelengths into colours. makePalette() gets a
 * type's control colours from paletteStops() and passes them to interpolatePalette(), which blends
 * neighbouring stops or, for small counts, keeps the last ones. Both stages append to the vector
 * they are given without clearing it, so a reused vector keeps its earlier colours.
 * wavelengthToColor() uses none of this and works from ramps of its own.
 */
#include <framework/plotutils/palettes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zp5d {

namespace {

struct Rgb {
    int r, g, b;
};

template <size_t N>
void append(const Rgb (&table)[N], std::vector<QColor>& stops)
{
    for (const Rgb& c : table)
        stops.emplace_back(c.r, c.g, c.b);
}

// Linear blend from lo at t = 0 to hi at t = 1; 0 and 255 at 0.5 give 127.
int mix(int lo, int hi, double t)
{
    return static_cast<int>(lo * (1.0 - t) + hi * t); // truncated towards zero
}

// Gamma of 0.8, then held in range, all in single precision.
float channel(float c)
{
    // The exponent below 1 brightens middle values: 0.3 becomes about 0.38, while 0 and 1 stay as
    // they are.
    return std::min(std::max(std::pow(c, 0.8f), 0.0f), 1.0f);
}

} // namespace

void paletteStops(unsigned type, std::vector<QColor>& stops)
{
    static const Rgb redToBlue[] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}};
    static const Rgb magentaToRed[] = {{255, 0, 255}, {0, 0, 255}, {0, 255, 255},
                                       {0, 255, 0},   {255, 255, 0}, {255, 0, 0}};
    static const Rgb blackToWhite[] = {{0, 0, 0}, {63, 63, 63}, {127, 127, 127}, {191, 191, 191}, {255, 255, 255}};
    static const Rgb blackToRed[] = {{0, 0, 0}, {63, 0, 0}, {127, 0, 0}, {191, 0, 0}, {255, 0, 0}};
    static const Rgb blackToGreen[] = {{0, 0, 0}, {0, 63, 0}, {0, 127, 0}, {0, 191, 0}, {0, 255, 0}};
    static const Rgb blackToBlue[] = {{0, 0, 0}, {0, 0, 63}, {0, 0, 127}, {0, 0, 191}, {0, 0, 255}};
    static const Rgb blueToRed[] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};

    switch (type) {
    case PaletteRedToBlue: append(redToBlue, stops); break;
    case PaletteMagentaToRed: append(magentaToRed, stops); break;
    case PaletteBlackToWhite: append(blackToWhite, stops); break;
    case PaletteBlackToRed: append(blackToRed, stops); break;
    case PaletteBlackToGreen: append(blackToGreen, stops); break;
    case PaletteBlackToBlue: append(blackToBlue, stops); break;
    // Takes PaletteBlueToRed and unknown values, including negative types that makePalette() has
    // cast to unsigned.
    default: append(blueToRed, stops); break;
    }
}

void interpolatePalette(const std::vector<QColor>& stops, unsigned n, std::vector<QColor>& colors)
{
    // At least two colours keep spans below from being zero, which would divide by zero.
    n = std::max(n, 2u);
    const size_t s = stops.size();
    if (s == 0)
        return;
    // Three colours from the five red-to-blue stops are green, cyan and blue; the red end is
    // dropped.
    if (s >= n) {
        colors.insert(colors.end(), stops.end() - n, stops.end());
        return;
    }

    // Exact integer positions, so that every stop lands on a colour of its own.
    const std::uint64_t spans = n - 1;
    colors.reserve(colors.size() + n);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Position i in units of 1/spans of a stop interval: q is the stop below, r the remainder.
        // With 5 stops and 9 colours, i = 1 gives k = 4, q = 0, r = 4 and t = 0.5, and i = 2 gives
        // exactly stop 1.
        const std::uint64_t k = i * (s - 1);
        const std::uint64_t q = k / spans;
        const std::uint64_t r = k % spans;
        if (r == 0) {
            colors.push_back(stops[q]);
            continue;
        }
        const double t = static_cast<double>(r) / static_cast<double>(spans);
        const QColor& lo = stops[q];
        // Stays in range: the last colour has q = s - 1 but r = 0, so it was copied above.
        const QColor& hi = stops[q + 1];
        colors.emplace_back(mix(lo.red(), hi.red(), t), mix(lo.green(), hi.green(), t),
                            mix(lo.blue(), hi.blue(), t), 255);
    }
}

std::vector<QColor> makePalette(int type, unsigned count)
{
    std::vector<QColor> stops;
    paletteStops(static_cast<unsigned>(type), stops);
    std::vector<QColor> colors;
    interpolatePalette(stops, std::max(count, 2u), colors);
    return colors;
}

QColor wavelengthToColor(float x)
{
    // The branches test rising upper limits, so their order matters. Neighbouring ramps agree at
    // each limit, which avoids visible jumps; keep that when changing a number.
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (x < 380.0f) {
        r = 0.3f;
        b = 0.3f;
    } else if (x < 420.0f) {
        // Fades in from 0.3 at 380 to 1 at 420. At 400, a is 0.65, so red is 40/60 of that, about
        // 0.43, and blue 0.65, before channel() is applied.
        const float a = 0.3f + 0.7f * (x - 380.0f) / 40.0f;
        r = (440.0f - x) / 60.0f * a;
        b = a;
    } else if (x < 440.0f) {
        r = (440.0f - x) / 60.0f;
        b = 1.0f;
    } else if (x < 490.0f) {
        g = (x - 440.0f) / 50.0f;
        b = 1.0f;
    } else if (x < 510.0f) {
        g = 1.0f;
        b = (510.0f - x) / 20.0f;
    } else if (x < 580.0f) {
        r = (x - 510.0f) / 70.0f;
        g = 1.0f;
    } else if (x < 645.0f) {
        r = 1.0f;
        g = (645.0f - x) / 65.0f;
    } else if (x < 700.0f) {
        r = 1.0f;
    } else if (x < 780.0f) {
        r = 0.3f + 0.7f * (780.0f - x) / 80.0f;
    } else {
        r = 0.3f; // from 780 nm on, and for a wavelength that is not a number
    }
    return QColor::fromRgbF(channel(r), channel(g), channel(b), 1.0);
}

} // namespace Zp5d
