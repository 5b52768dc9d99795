/*
 * Builds the table of semitone windows and looks up detected frequencies in it. The constructor
 * and setReference both go through placeWindow, so a new reference moves only the Hz fields, while
 * names and octave intervals stay as first built. The accumulator supplies cycles per sample,
 * getFrequency scales that to Hz, and a caller passes the Hz value to locate.
 */
#include "models/pedals_effects/Tuner.h"

#include <cmath>
#include <string>

namespace Vantor {

template <typename T>
Tuner<T>::Tuner(int32_t method, int32_t windowSize, float rate, int32_t hopSize, double reference)
    : windows(numWindows), accumulator(windowSize, hopSize, method, rate), sampleRate(rate)
{
    const Array<String>& names = getNoteNames();
    const double base = reference / 16.0;
    for (int32_t i = 0; i < numWindows; ++i) {
        TunerRange range;
        range.name = names[i];
        range.octave = {(i - 0.5) / 12.0, (i + 0.5) / 12.0, true, false};
        placeWindow(range, i, base);
        windows.add(std::move(range));
    }
}

template <typename T>
const Array<String>& Tuner<T>::getNoteNames()
{
    // The step counts from A, so step 3 is C, where the octave digit rises: index 2 is B0, index 3
    // is C1 and index 87 (7 x 12 + 3) is C8.
    static const Array<String> names = [] {
        static const char* const letters[12] = {"A", "A", "B", "C", "C", "D", "D", "E", "F", "F", "G", "G"};
        static const bool sharp[12] = {false, true, false, false, true, false, true, false, false, true, false, true};
        Array<String> table(numWindows);
        int octave = 0;
        for (int32_t i = 0; i < numWindows; ++i) {
            const int32_t step = i % 12;
            if (step == 3)
                ++octave;
            String name = String(letters[step]) + String(std::to_string(octave).c_str());
            if (sharp[step])
                name = name + "#";
            table.add(std::move(name));
        }
        return table;
    }();
    return names;
}

template <typename T>
int32_t Tuner<T>::getNoteClass(int32_t index) noexcept
{
    // An index outside the table gives 0, which is also the class of C, so the result alone cannot
    // tell the two apart.
    if (index < 0 || index >= numWindows)
        return 0;
    return (index + 9) % 12;
}

template <typename T>
double Tuner<T>::getNormalisedFrequency() const noexcept
{
    double result = 0.0;
    accumulator.getResult(result);
    return result;
}

template <typename T>
double Tuner<T>::getFrequency() const noexcept
{
    return static_cast<double>(getSampleRate()) * getNormalisedFrequency();
}

template <typename T>
void Tuner<T>::placeWindow(TunerRange& range, int32_t index, double base) noexcept
{
    range.base = base;
    // Single precision here and double below, so the centre can differ slightly from the exact
    // geometric middle of the boundaries.
    range.centre = static_cast<double>(static_cast<float>(base) * std::pow(2.0f, static_cast<float>(index) / 12.0f));
    // Both boundaries from the same expression, so neighbouring windows share them bit for bit.
    range.frequency = {base * std::pow(2.0, (index - 0.5) / 12.0), base * std::pow(2.0, (index + 0.5) / 12.0), true,
                       false};
}

template <typename T>
void Tuner<T>::setReference(float reference) noexcept
{
    const double base = static_cast<double>(reference / 16.0f);
    for (int32_t i = 0; i < windows.count(); ++i)
        placeWindow(windows[i], i, base);
}

template <typename T>
double Tuner<T>::getReference() const noexcept
{
    return static_cast<double>(static_cast<float>(windows[0].base * 16.0));
}

template <typename T>
typename Tuner<T>::Location Tuner<T>::locate(double f) const noexcept
{
    // The lookups below read the first and last window, so an empty table has to leave here.
    if (windows.count() == 0)
        return {};
    if (f < windows[0].frequency.start)
        return {0, 0.0};
    if (f >= windows[windows.count() - 1].frequency.end)
        return {windows.count() - 1, 1.0};
    for (int32_t i = 0; i < windows.count(); ++i) {
        const TunerRange& range = windows[i];
        const double start = range.frequency.start;
        const double end = range.frequency.end;
        // A frequency on a shared boundary belongs to the upper window. NaN fails this and both
        // range checks above, and so reaches the final return.
        if (start <= f && f < end) {
            // Scaled so that the nominal centre sits exactly at the middle of the window.
            const double scaled = f * ((start + end) / 2.0) / range.centre;
            // The arithmetic middle lies about 1.0004 times above the centre, so the scaling can
            // push a frequency near the upper boundary past end; the checks below hold the
            // position at 1.
            double position = static_cast<double>(static_cast<float>((scaled - start) / (end - start)));
            if (scaled > end)
                position = 1.0;
            else if (scaled < start)
                position = 0.0;
            return {i, position};
        }
    }
    return {0, 0.0};
}

template class Tuner<double>;

} // namespace Vantor
