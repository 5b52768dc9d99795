/*
 * Draws magnitude spectra into a PNG with JUCE's software image. Two helpers map frequency and
 * level to pixels inside shared margins, so the grid, the curves and their labels line up as long
 * as they go through the same pair. The plot is built back to front: background, grid with its
 * labels, then each curve with its legend entry. Nothing touches the disk until the image is
 * complete.
 */
#include "tools/cabinets/CabinetPlot.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Vantor::cabinets {
namespace {

constexpr int width = 1200;
constexpr int height = 720;
constexpr float left = 70.0f, right = 20.0f, top = 20.0f, bottom = 50.0f;
constexpr double lowestDb = -50.0, highestDb = 20.0;

// The axis covers three decades, hence the division by 3: 20 Hz lands at 70, 200 Hz at 70 + 1110 /
// 3 = 440 and 20 kHz at 1180. There is no clamping, and `hz` must be above zero for the logarithm.
float xOf(double hz)
{
    return left + static_cast<float>(std::log10(hz / 20.0) / 3.0) * (width - left - right);
}

// Levels beyond the range are pinned to the plot's edge. The axis points down, so 20 dB gives 20,
// 0 dB about 206 and -50 dB 670.
float yOf(double db)
{
    const double t = (std::clamp(db, lowestDb, highestDb) - highestDb) / (lowestDb - highestDb);
    return top + static_cast<float>(t) * (height - top - bottom);
}

juce::String hzText(double hz)
{
    return hz >= 1000.0 ? juce::String(hz / 1000.0, 0) + "k" : juce::String(hz, 0);
}

} // namespace

bool writePlot(const std::string& path, const std::vector<PlotCurve>& curves)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff1b1d21));
    g.setFont(15.0f);

    // Grid: decades and their halves, 10 dB steps with 0 dB marked.
    for (const double hz : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        const float x = xOf(hz);
        g.setColour(juce::Colour(0xff3a3e46));
        g.drawVerticalLine(static_cast<int>(x), top, height - bottom);
        g.setColour(juce::Colour(0xffb8bcc4));
        g.drawText(hzText(hz), juce::Rectangle<float>(x - 30.0f, height - bottom + 6.0f, 60.0f, 18.0f),
                   juce::Justification::centred);
    }
    // Steps of 10 are exact in a double, so the comparison with 0.0 below does hit the 0 dB line.
    for (double db = lowestDb; db <= highestDb; db += 10.0) {
        const float y = yOf(db);
        g.setColour(db == 0.0 ? juce::Colour(0xff6a707c) : juce::Colour(0xff3a3e46));
        g.drawHorizontalLine(static_cast<int>(y), left, width - right);
        g.setColour(juce::Colour(0xffb8bcc4));
        g.drawText(juce::String(static_cast<int>(db)) + " dB",
                   juce::Rectangle<float>(4.0f, y - 9.0f, left - 10.0f, 18.0f), juce::Justification::centredRight);
    }
    g.drawText("Hz", juce::Rectangle<float>(width - right - 40.0f, height - 24.0f, 40.0f, 18.0f),
               juce::Justification::centredRight);

    const juce::Colour colours[] = {juce::Colour(0xffe8a33d), juce::Colour(0xff4fb3d9), juce::Colour(0xff8fd46a),
                                    juce::Colour(0xffe0607e), juce::Colour(0xffb58de8), juce::Colour(0xfff0e070)};
    for (size_t c = 0; c < curves.size(); ++c) {
        const Spectrum& s = curves[c].spectrum;
        juce::Path line;
        for (size_t i = 0; i < s.hz.size(); ++i) {
            const float x = xOf(s.hz[i]), y = yOf(s.db[i]);
            if (i == 0)
                line.startNewSubPath(x, y);
            else
                line.lineTo(x, y);
        }
        // Colours repeat from the seventh curve on. The one set here serves both the stroke and
        // the legend swatch, before the text colour replaces it.
        const juce::Colour colour = colours[c % std::size(colours)];
        g.setColour(colour);
        g.strokePath(line, juce::PathStrokeType(2.0f));
        const float y = top + 12.0f + 22.0f * static_cast<float>(c);
        g.fillRect(juce::Rectangle<float>(width - right - 380.0f, y - 2.0f, 24.0f, 4.0f));
        g.setColour(juce::Colour(0xffe6e8ec));
        g.drawText(juce::String(curves[c].name),
                   juce::Rectangle<float>(width - right - 348.0f, y - 10.0f, 340.0f, 20.0f),
                   juce::Justification::centredLeft);
    }

    const juce::File file{juce::String(path)};
    // The stream appends to a file that exists, so an older plot has to go first, or the new image
    // would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}

} // namespace Vantor::cabinets
