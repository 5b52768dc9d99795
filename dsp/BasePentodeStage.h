#pragma once

#include "dsp/PentodeCurrentModels.h"
#include "dsp/OnePoleHighPassFilter.h"

namespace Vantor {

/** One power pentode: its three current models (borrowed, shared) and its plate resistance and capacitances. */
struct PentodeTube
{
    const PentodeGridCurrentModel* gridCurrentModel = nullptr;
    const PentodeScreenCurrentModel* screenCurrentModel = nullptr;
    const PentodePlateCurrentModel* plateCurrentModel = nullptr;
    double plateResistance = 0.0;        ///< rp (ohm)
    double gridCathodeCapacitance = 0.0; ///< F
    double gridPlateCapacitance = 0.0;   ///< F
    double thirdCapacitance = 0.0;       ///< F, carried with the tube and read by no stage
};

/** Component values of one pentode stage. R6 and R7 act only in the loaded solve; a very large value (1e50) makes them
    negligible. */
struct PentodeStageParameters
{
    double plateSupplyVoltage = 0.0;        ///< Vb (V)
    double screenSupplyVoltage = 0.0;       ///< Vs (V)
    double gridResistor = 0.0;              ///< Rg (ohm)
    double screenResistor = 0.0;            ///< Rs (ohm)
    double plateResistor = 0.0;             ///< Rp (ohm)
    double cathodeResistor = 0.0;           ///< Rk (ohm)
    double plateLoadResistor = 0.0;         ///< R6 (ohm)
    double cathodeLoadResistor = 0.0;       ///< R7 (ohm)
    double extraGridPlateCapacitance = 0.0; ///< Cx (F)
    double reserved1 = 0.0;
    double reserved2 = 0.0;
};

/** A solved state of the stage: the input x at the far end of Rg, the four node voltages and the three currents
    through the resistors. The solves read the node voltages as start values and never write x. */
struct PentodeOperatingPoint
{
    double x = 0.0;
    double vg1 = 0.0;
    double vk = 0.0;
    double vg2 = 0.0;
    double vp = 0.0;
    double screenCurrent = 0.0;
    double plateCurrent = 0.0;
    double gridCurrent = 0.0;
};

/** A resistive pentode stage solved at its operating point: input through Rg to the control grid, screen through Rs
    to Vs, plate through Rp to Vb, cathode through an unbypassed Rk to ground. Construction solves the bias point at
    -45 V and primes the output DC blocker (10 Hz) with the bias plate voltage.

    Construction and the solves run on the thread that builds the amplifier (they do not allocate but take up to 100
    Newton steps); setSampleRate and reset are allocation-free and may run on the audio thread.
*/
class BasePentodeStage
{
public:
    /** The input at which the bias point is solved (V). */
    static constexpr double biasInputVoltage = -45.0;

    BasePentodeStage(const PentodeTube& tube, const PentodeStageParameters& parameters, double sampleRate) noexcept;
    virtual ~BasePentodeStage() = default;

    BasePentodeStage(const BasePentodeStage&) = delete;
    BasePentodeStage& operator=(const BasePentodeStage&) = delete;

    /** Stores the rate and passes it to the blocker; tables do not depend on it. */
    virtual void setSampleRate(double sampleRate) noexcept;

    /** Restores the blocker's saved state, then calls onReset. */
    virtual void reset() noexcept;

    /** Output impedance of the stage (ohm). */
    virtual double getOutputImpedance() const noexcept = 0;

    /** Miller input capacitance (F) computed by the subclass. */
    virtual double getInputCapacitance() const noexcept { return inputCapacitance; }

    /** Newton solve of the four node voltages at input x, starting from and writing into point. A solve that does not
        converge in 100 steps keeps its last iterate; one that produces values that are not numbers stops and leaves
        them in the point. */
    void solveOperatingPoint(double x, PentodeOperatingPoint& point) const noexcept;

    /** As solveOperatingPoint with R6 from the plate and R7 from the cathode, each returning to the bias point's
        voltage. */
    void solveLoadedOperatingPoint(double x, PentodeOperatingPoint& point) const noexcept;

    /** The bias point solved at construction. */
    const PentodeOperatingPoint& getBiasPoint() const noexcept { return biasPoint; }

    /** Voltage gain of the stage computed by the subclass. */
    double getGain() const noexcept { return gain; }

    /** The stage's parameters as given at construction. */
    const PentodeStageParameters& getParameters() const noexcept { return parameters; }

    /** The output blocker (read-only view). */
    const OnePoleHighPassFilter& getOutputBlocker() const noexcept { return outputBlocker; }

    /** The tube the stage models. */
    const PentodeTube& getTube() const noexcept { return *tube; }

protected:
    /** Hook called at the end of reset; empty here. */
    virtual void onReset() noexcept {}

    double sampleRate = 0.0;
    double inverseSampleRate = 0.0;
    PentodeStageParameters parameters;
    double inverseGridResistor, inverseScreenResistor, inversePlateResistor, inverseCathodeResistor;
    double inversePlateLoadResistor, inverseCathodeLoadResistor;
    double inputCapacitance = 0.0;
    double gain = 0.0;
    double outputImpedance = 0.0;
    const PentodeTube* tube;
    PentodeOperatingPoint biasPoint;
    PentodeOperatingPoint searchPoints[2];
    OnePoleHighPassFilter outputBlocker;

private:
    void solve(double x, PentodeOperatingPoint& point, bool loaded) const noexcept;
};

} // namespace Vantor
