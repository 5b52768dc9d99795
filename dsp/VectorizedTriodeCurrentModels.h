#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <array>
#include <cmath>
#include <span>

namespace Vantor {

/** Lane constants of the in-house plate law (drive w = p5 u^2 + p0 u + p4 + t), one vector of four lanes each. */
template <typename Sample>
struct VectorizedVantorPlateLaw
{
    alignas(32) Sample p0[4];
    alignas(32) Sample p5[4];
    alignas(32) Sample p3[4];
    alignas(32) Sample p4[4];
    alignas(32) Sample p1[4];
    alignas(32) Sample p2[4];
};

/** Lane constants of the quadratic-to-linear grid law, one vector of four lanes each. */
template <typename Sample>
struct VectorizedQuadraticToLinearGridLaw
{
    alignas(32) Sample slope[4];
    alignas(32) Sample kneeCurrent[4];
    alignas(32) Sample knee[4];
    alignas(32) Sample a[4];
    alignas(32) Sample b[4];
    alignas(32) Sample c[4];
};

namespace VectorizedTriodeKernels {

/** The four-lane plate law on law's constants: current 0 and slopes 0 in every lane whose drive is not positive.
    Written as one straight loop with every region choice a select, so it compiles to vector code wherever it is
    inlined (the nodal solvers inline it into their per-sample loop); the operation order matches the scalar V2 model
    term by term, which keeps the lanes bit-identical to it. */
template <typename Sample>
[[gnu::always_inline]] inline void plateLanes(const VectorizedVantorPlateLaw<Sample>& law, const Sample* __restrict vg,
                                              const Sample* __restrict vk, const Sample* __restrict vp,
                                              Sample* __restrict current, Sample* __restrict derivativeVg,
                                              Sample* __restrict derivativeVk, Sample* __restrict derivativeVp) noexcept
{
    // Local copies: the compiler may evaluate a load from them in a lane that the mask discards, which it may not
    // assume for loads through a pointer.
    Sample k0[4], k5[4], k3[4], k4[4], k1[4], k2[4];
    for (int i = 0; i < 4; ++i) {
        k0[i] = law.p0[i];
        k5[i] = law.p5[i];
        k3[i] = law.p3[i];
        k4[i] = law.p4[i];
        k1[i] = law.p1[i];
        k2[i] = law.p2[i];
    }
    for (int i = 0; i < 4; ++i) {
        const Sample u = vg[i] - vk[i];
        const Sample t = vp[i] - vk[i];
        const Sample w = k5[i] * u * u + k0[i] * u + k4[i] + t;
        const bool conducting = w > Sample(0);
        const Sample clampedW = conducting ? w : Sample(0);
        const Sample rootW = __builtin_sqrt(clampedW);
        const Sample w15 = clampedW * rootW;
        const Sample inverseKnee = Sample(1) / (t + k2[i]);
        const Sample plateFactor = t * inverseKnee;
        const Sample drive = k1[i] * u + k3[i];
        const Sample dwdu = Sample(2) * k5[i] * u + k0[i];
        const Sample ip = plateFactor * drive * w15;
        const Sample dg = plateFactor * (k1[i] * w15 + Sample(1.5) * dwdu * drive * rootW);
        const Sample dp = drive * (w15 * k2[i] * inverseKnee * inverseKnee + Sample(1.5) * t * rootW * inverseKnee);
        const Sample dk = -(dg + dp);
        current[i] = conducting ? ip : Sample(0);
        derivativeVg[i] = conducting ? dg : Sample(0);
        derivativeVp[i] = conducting ? dp : Sample(0);
        derivativeVk[i] = conducting ? dk : Sample(0);
    }
}

/** The four-lane quadratic-to-linear grid law on law's constants (u clamped at 0 from below first). */
template <typename Sample>
[[gnu::always_inline]] inline void gridLanes(const VectorizedQuadraticToLinearGridLaw<Sample>& law,
                                             const Sample* __restrict vg, const Sample* __restrict vk,
                                             Sample* __restrict current, Sample* __restrict derivativeVg,
                                             Sample* __restrict derivativeVk, Sample* __restrict derivativeVp) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const Sample u = vg[i] - vk[i];
        const bool above = u > Sample(0);
        const Sample x = above ? u : Sample(0);
        const bool linearPart = x >= law.knee[i];
        const Sample quadraticCurrent = law.a[i] * x * x + law.b[i] * x + law.c[i];
        const Sample linearCurrent = (x - law.knee[i]) * law.slope[i] + law.kneeCurrent[i];
        const Sample quadraticSlope = Sample(2) * law.a[i] * x + law.b[i];
        const Sample linearSlope = law.slope[i];
        const Sample slopeHere = linearPart ? linearSlope : quadraticSlope;
        const Sample dg = above ? slopeHere : Sample(0);
        const Sample dk = -dg;
        current[i] = linearPart ? linearCurrent : quadraticCurrent;
        derivativeVg[i] = dg;
        derivativeVk[i] = dk;
        derivativeVp[i] = Sample(0);
    }
}

} // namespace VectorizedTriodeKernels

/** Plate current of four triodes at once (four lanes, laid out as vectors of VectorWidth samples), each lane with its
    own constants.

    Every pointer addresses four samples aligned to 16 bytes, one per lane. Immutable after construction; evaluation
    allocates nothing, takes no lock and may run on any thread.
*/
template <typename Sample, int VectorWidth>
class VectorizedTriodePlateCurrentModel
{
public:
    static constexpr int laneCount = 4;

    VectorizedTriodePlateCurrentModel() noexcept = default;
    /** A copy evaluates through the virtual call: the inline law points into the object it was built in. */
    VectorizedTriodePlateCurrentModel(const VectorizedTriodePlateCurrentModel&) noexcept {}
    VectorizedTriodePlateCurrentModel& operator=(const VectorizedTriodePlateCurrentModel&) noexcept { return *this; }
    virtual ~VectorizedTriodePlateCurrentModel() = default;

    /** The in-house law's constants when this model is that law (the solvers then evaluate it inline, with exactly
        the numbers of getCurrentAndDerivatives), otherwise nullptr. */
    const VectorizedVantorPlateLaw<Sample>* getInlineLaw() const noexcept { return inlineLaw; }

    /** The parameter record of lane 0..3. */
    virtual std::span<const Sample> getParameters(int lane) const noexcept = 0;

    /** Plate current and its derivatives for the four lanes (voltages in volts, results in A and S). */
    virtual void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                          Sample* derivativeVg, Sample* derivativeVk,
                                          Sample* derivativeVp) const noexcept = 0;

protected:
    const VectorizedVantorPlateLaw<Sample>* inlineLaw = nullptr;
};

/** Grid current of four triodes at once; same layout and guarantees as the four-lane plate interface. */
template <typename Sample, int VectorWidth>
class VectorizedTriodeGridCurrentModel
{
public:
    static constexpr int laneCount = 4;

    VectorizedTriodeGridCurrentModel() noexcept = default;
    /** A copy evaluates through the virtual call: the inline law points into the object it was built in. */
    VectorizedTriodeGridCurrentModel(const VectorizedTriodeGridCurrentModel&) noexcept {}
    VectorizedTriodeGridCurrentModel& operator=(const VectorizedTriodeGridCurrentModel&) noexcept { return *this; }
    virtual ~VectorizedTriodeGridCurrentModel() = default;

    /** The quadratic-to-linear law's constants when this model is that law (evaluated inline by the solvers),
        otherwise nullptr. */
    const VectorizedQuadraticToLinearGridLaw<Sample>* getInlineLaw() const noexcept { return inlineLaw; }

    /** The parameter record of lane 0..3. */
    virtual std::span<const Sample> getParameters(int lane) const noexcept = 0;

    /** Grid current and its derivatives for the four lanes. */
    virtual void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                          Sample* derivativeVg, Sample* derivativeVk,
                                          Sample* derivativeVp) const noexcept = 0;

protected:
    const VectorizedQuadraticToLinearGridLaw<Sample>* inlineLaw = nullptr;
};

/** One lane of the in-house plate law with a quadratic grid term: the V2 record followed by p5. */
struct VantorTriodePlateQuadraticParameters
{
    double mu;
    double perveanceSlope;
    double kneeVoltage;
    double perveance;
    double offsetVoltage;
    double quadraticGridTerm; ///< p5 (1/V): weight of u^2 in the drive term
};

/** Four-lane in-house plate law with drive w = p5 u^2 + p0 u + p4 + t; computed without branches (masks), current and
    derivatives 0 in every lane whose w is not positive. */
template <typename Sample, int VectorWidth>
class VectorizedVantorTriodePlateCurrentModel final : public VectorizedTriodePlateCurrentModel<Sample, VectorWidth>
{
public:
    /** Builds the lane records and the coefficient vectors together. */
    explicit VectorizedVantorTriodePlateCurrentModel(
        const std::array<VantorTriodePlateQuadraticParameters, 4>& lanes) noexcept;

    std::span<const Sample> getParameters(int lane) const noexcept override;
    void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                  Sample* derivativeVg, Sample* derivativeVk,
                                  Sample* derivativeVp) const noexcept override;

private:
    std::array<std::array<Sample, 6>, 4> laneRecords;
    VectorizedVantorPlateLaw<Sample> law;
};

/** Four-lane form of VantorTriodePlateCurrentModelV2; lane by lane it gives exactly the scalar model's numbers. */
template <typename Sample, int VectorWidth>
class VectorizedVantorTriodePlateCurrentModelV2 final : public VectorizedTriodePlateCurrentModel<Sample, VectorWidth>
{
public:
    /** Builds the lane records and the coefficient vectors together (p5 = 0 in every lane). */
    explicit VectorizedVantorTriodePlateCurrentModelV2(
        const std::array<VantorTriodePlateParameters, 4>& lanes) noexcept;

    std::span<const Sample> getParameters(int lane) const noexcept override;
    void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                  Sample* derivativeVg, Sample* derivativeVk,
                                  Sample* derivativeVp) const noexcept override;

private:
    std::array<std::array<Sample, 5>, 4> laneRecords;
    VectorizedVantorPlateLaw<Sample> law;
};

/** Four-lane quadratic-to-linear grid law. u is clamped at 0 from below first, so a lane at or below the cathode gives
    current c and zero derivatives, as the scalar model does; a non-finite u counts as 0. */
template <typename Sample, int VectorWidth>
class VectorizedQuadraticToLinearTriodeGridCurrentModel final
    : public VectorizedTriodeGridCurrentModel<Sample, VectorWidth>
{
public:
    /** Builds the lane records and the coefficient vectors (slope and knee current computed per lane). */
    explicit VectorizedQuadraticToLinearTriodeGridCurrentModel(
        const std::array<QuadraticToLinearTriodeGridParameters, 4>& lanes) noexcept;

    std::span<const Sample> getParameters(int lane) const noexcept override;
    void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                  Sample* derivativeVg, Sample* derivativeVk,
                                  Sample* derivativeVp) const noexcept override;

private:
    std::array<std::array<Sample, 4>, 4> laneRecords;
    VectorizedQuadraticToLinearGridLaw<Sample> law;
};

} // namespace Vantor
