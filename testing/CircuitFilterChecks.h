#pragma once

#include "dsp/tests/FactorizerTestSupport.h"
#include "testing/AnalogFilterResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <tuple>
#include <vector>

namespace Vantor::testing {

/** Largest difference in dB between a filter's own digital coefficients (evaluated at its sample rate) and its
    analog transfer function, over a logarithmic sweep from 20 Hz to maxHz. */
template <typename Filter>
double filterDigitalDeviationDb(const Filter& filter, double maxHz)
{
    constexpr int order = static_cast<int>(std::tuple_size_v<decltype(filter.analogDenominator)>) - 1;
    const double rate = filter.getSampleRate();
    double worst = 0.0;
    for (double hz = 20.0; hz <= maxHz; hz *= 1.05) {
        const double analog =
            analogMagnitudeDb(filter.analogDenominator.data(), filter.analogNumerator.data(), order, hz);
        const double digital =
            digitalMagnitudeDb(filter.digitalDenominator.data(), filter.digitalNumerator.data(), order, hz, rate);
        worst = std::max(worst, std::abs(analog - digital));
    }
    return worst;
}

/** Largest difference in dB between a wrapper's running cascade (the digital filter the audio actually passes) and
    its filter's analog transfer function, over a logarithmic sweep from 20 Hz to maxHz. High-order filters are
    checked this way: their own order-N digital polynomials are too badly conditioned near DC to evaluate. */
template <typename Wrapper>
double cascadeDeviationDb(const Wrapper& wrapper, double maxHz)
{
    constexpr int order = static_cast<int>(std::tuple_size_v<decltype(wrapper.filter->analogDenominator)>) - 1;
    const double rate = wrapper.filter->getSampleRate();
    double worst = 0.0;
    for (double hz = 20.0; hz <= maxHz; hz *= 1.05) {
        const double analog = analogMagnitudeDb(wrapper.filter->analogDenominator.data(),
                                                wrapper.filter->analogNumerator.data(), order, hz);
        const double digital = 20.0 * std::log10(std::abs(cascadeResponse<double, order>(wrapper, twoPi * hz / rate)));
        worst = std::max(worst, std::abs(analog - digital));
    }
    return worst;
}

/** Largest relative difference between a wrapper's running cascade and the bilinear image of its filter's analog
    transfer function, over 200 log-spaced frequencies from 10 Hz to 0.45 of the filter's rate. */
template <typename Wrapper>
double cascadeRelativeError(const Wrapper& wrapper)
{
    constexpr int order = static_cast<int>(std::tuple_size_v<decltype(wrapper.filter->analogDenominator)>) - 1;
    const float rate = wrapper.filter->getSampleRate();
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double hz = 10.0 * std::pow(0.45 * rate / 10.0, i / 199.0);
        const double omega = twoPi * hz / rate;
        const auto expected = analogResponse<double, order>(wrapper.filter->analogNumerator,
                                                            wrapper.filter->analogDenominator, rate, omega);
        const auto actual = cascadeResponse<double, order>(wrapper, omega);
        worst = std::max(worst, std::abs(actual - expected) / std::abs(expected));
    }
    return worst;
}

/** Largest sample-to-sample step of a 220 Hz sine run through a fresh wrapper while control `index` moves from
    `from` to `to` over `blocks` blocks (one setParameter per block), after 200 blocks at `from`. With from == to
    the control stays, which gives the signal's own step at that setting. useBlocks runs processBlock, otherwise
    processSample. */
template <typename MakeWrapper>
double largestStepDuringSweep(MakeWrapper makeWrapper, int index, float from, float to, int blocks, int blockSize,
                              bool useBlocks)
{
    auto wrapper = makeWrapper();
    const double rate = wrapper->filter->getSampleRate();
    wrapper->setParameter(index, from);
    std::vector<double> block(static_cast<std::size_t>(blockSize));
    double previous = 0.0, largest = 0.0;
    long n = 0;
    for (int b = -200; b < blocks; ++b) {
        if (b >= 0)
            wrapper->setParameter(index, from + (to - from) * static_cast<float>(b) / static_cast<float>(blocks - 1));
        for (int i = 0; i < blockSize; ++i)
            block[static_cast<std::size_t>(i)] = 0.5 * std::sin(twoPi * 220.0 * static_cast<double>(n + i) / rate);
        if (useBlocks) {
            wrapper->processBlock(block.data(), block.data(), blockSize);
        } else {
            for (double& x : block)
                x = wrapper->processSample(x);
        }
        for (double y : block) {
            if (b >= 0)
                largest = std::max(largest, std::abs(y - previous));
            previous = y;
        }
        n += blockSize;
    }
    return largest;
}

/** The owner's side of a speaker-load change: hand it to the filter, which refuses an unusable one at once; the
    wrapper applies and publishes an accepted one at its next processing call (always, even when unchanged). */
template <typename Filter, typename Wrapper, typename Load>
bool handOverSpeakerLoad(Filter& filter, Wrapper& wrapper, const Load& load)
{
    static_cast<void>(wrapper);
    return filter.setSpeakerLoad(load);
}

/** The settings the amplifiers give each wrapper of their power-amp pair: a 150 ms curved crossfade from cleared
    history that starts at a root movement of 2 rad/s. */
template <typename Wrapper>
void usePowerAmpCrossfade(Wrapper& wrapper)
{
    wrapper.crossfadePosition = 0.0;
    wrapper.crossfadeLength = static_cast<int>(std::ceil(wrapper.sampleRate * 150.0f / 1000.0f));
    wrapper.sectionStateMode = 2;
    wrapper.crossfadeMode = 2;
    wrapper.rootChangeThreshold = 2.0;
}

} // namespace Vantor::testing
