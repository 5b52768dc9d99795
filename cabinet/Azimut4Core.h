#pragma once

#include "cabinet/Azimut4.h"
#include "cabinet/RadialIR4DCabinetProcessor.h"
#include "cabinet/VelvetNoiseReverbProcessor.h"
#include "dsp/ConcurrentObject.h"
#include "dsp/LatestValueMailbox.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

/** One placement of the microphone: the radial cabinet (resonance, pre-delay, input gain, convolution, high-pass,
    low-pass and level), the late reflections when "Late Reflections" is above 0, three peaking filters in series,
    and in the mono-to-stereo kernel a linear pan (left x (1 - pan), right x pan).

    Parameters as Azimut4's. X and Y place the microphone on the radial cabinet's 400-unit pad (x to the right, y
    up), Z and W set its distance and rotation coordinates; each posts a response rebuild. "Delay" is the radial
    cabinet's user delay, so the pre-delay in force is it plus the cabinet's distance delay, at every rebuild. A
    peak's status sets its mix (1 filtered, 0 its input unchanged, its state still running); its frequency, gain and
    Q redesign it, and the whole coefficient set reaches the audio thread at once through a latest-value slot.

    Threads: X, Y, Z and W on the thread that owns the radial cabinet (the audio thread while blocks run, through the
    crossfader); the other parameters from any one control thread (relaxed atomics, latest-value slots); blocks,
    takeHandedOverHandler and resets on the audio thread, allocation-free; rate and block size while not processing.
*/
class Azimut4::Core : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    /** One input, two outputs at sampleRate (Hz), named "Azimut4 Core", with the late reflections generated and every
        default applied. Allocates; not on the audio thread. */
    Core(const IRHandler* handler, float sampleRate);

    ~Core() override;

    /** Puts handler in this core's mailbox; the core applies it at its next block or when it is woken for a move.
        One writer thread; wait-free, allocates nothing. */
    void setIRHandler(const IRHandler* handler) noexcept;

    /** Applies a handler waiting in the mailbox (which posts a rebuild). Audio thread; allocates nothing. */
    void takeHandedOverHandler() noexcept;

    /** Whether the radial cabinet's response matches its newest request. Any thread. */
    bool isResponseCurrent() const noexcept { return radial.isResponseCurrent(); }

    /** The handler the radial cabinet builds from (one waiting in the mailbox is not counted). */
    const IRHandler* getCurrentHandler() const noexcept { return radial.getCurrentHandler(); }

    /** The radial cabinet and the late reflections, for inspection and tests. */
    RadialIR4DCabinetProcessor& getRadial() noexcept { return radial; }
    VelvetNoiseReverbProcessor<float>& getLateReflections() noexcept { return lateReflections; }

    /** Whether the late-reflection and the equaliser stages are in the signal path. Any thread. */
    bool isLateStageIn() const noexcept { return lateStageIn.load(std::memory_order_relaxed); }
    bool isEqualiserStageIn() const noexcept { return equaliserStageIn.load(std::memory_order_relaxed); }

    /** The panning position in force, 0 (left) to 1 (right). Any thread. */
    float getPan() const noexcept { return pan.load(std::memory_order_relaxed); }

protected:
    void applyParameterValue(int index, float value) noexcept override;

    /** Gives the rate to the radial cabinet (rebuild posted) and the late reflections (response generated again) and
        redesigns the peaks. */
    void prepareSampleRate(float rate) override;

    /** Ignores 0 or less; otherwise gives the size to the radial cabinet and the late reflections. */
    void prepareBlockSize(int32_t size) override;

    /** Clears the signal state of every stage; the responses stay. Audio thread; allocates nothing. */
    void resetState() noexcept override;

    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<float>::processMono;
    using ProgrammableSpecializedAudioProcessor<float>::processMonoToStereo;

private:
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // A peak's design inputs, written by the control thread.
    struct PeakSettings
    {
        std::atomic<float> frequencyHz{1000.0f};
        std::atomic<float> q{0.70710677f};
        std::atomic<float> gain{1.0f};
        std::atomic<float> mix{1.0f};
    };

    void placeMicrophone() noexcept;
    void redesignPeak(int peak) noexcept;
    void takePeakCoefficients() noexcept;
    void equalise(float* samples, int32_t numSamples) noexcept;

    RadialIR4DCabinetProcessor radial;
    VelvetNoiseReverbProcessor<float> lateReflections;
    std::array<MatchedBiquadCoefficients, numPeaks> peaks;
    std::array<PeakSettings, numPeaks> peakSettings;
    std::array<LatestValueMailbox<Coefficients>, numPeaks> peakSlots;
    std::atomic<bool> lateStageIn{false};
    std::atomic<bool> equaliserStageIn{false};
    std::atomic<float> pan{0.5f};
    ConcurrentObject<const IRHandler*> handlerMailbox;
};

} // namespace Vantor
