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

/** Four lanes of Sample in one vector value. Written with vector types rather than lane loops: the compiler turned the
    loops' region choices into one branch per lane, which mispredicts whenever a lane crosses a knee or cut-off. */
template <typename Sample>
using Pack [[gnu::vector_size(4 * sizeof(Sample))]] = Sample;

// Loads and stores through pointers and references only: a vector passed by value would change the baseline
// build's calling convention (the kernels are always inlined, so no call is ever made).
template <typename Sample>
[[gnu::always_inline]] inline void load(Pack<Sample>& v, const Sample* __restrict p) noexcept
{
    __builtin_memcpy(&v, p, sizeof(v));
}

template <typename Sample>
[[gnu::always_inline]] inline void store(Sample* __restrict p, const Pack<Sample>& v) noexcept
{
    __builtin_memcpy(p, &v, sizeof(v));
}

/** The four-lane plate law on law's constants, results as vector values: current 0 and slopes 0 in every lane whose
   drive is not positive. Every region choice is a lane select, so it runs without branches wherever it is inlined (the
   nodal solvers inline it into their per-sample loop); the operation order matches the scalar V2 model term by term,
   which keeps the lanes bit-identical to it. With quadraticDrive false the caller has found p5 = 0 in every lane and
   the drive's p5 terms are left out: they only add zeros, so every finite result is the same to the bit. */
// PackType is Pack<Sample> (a vector type is not deduced from an alias template).
template <bool quadraticDrive = true, typename Sample, typename PackType>
[[gnu::always_inline]] inline void platePacks(const VectorizedVantorPlateLaw<Sample>& law, const Sample* __restrict vg,
                                              const Sample* __restrict vk, const Sample* __restrict vp,
                                              PackType& current, PackType& derivativeVg, PackType& derivativeVk,
                                              PackType& derivativeVp) noexcept
{
    using P = Pack<Sample>;
    P k0, k5{}, k3, k4, k1, k2, g, k, p;
    load<Sample>(k0, law.p0);
    if constexpr (quadraticDrive)
        load<Sample>(k5, law.p5);
    load<Sample>(k3, law.p3);
    load<Sample>(k4, law.p4);
    load<Sample>(k1, law.p1);
    load<Sample>(k2, law.p2);
    load<Sample>(g, vg);
    load<Sample>(k, vk);
    load<Sample>(p, vp);
    const P zero = P{};
    const P u = g - k;
    const P t = p - k;
    P w;
    if constexpr (quadraticDrive)
        w = k5 * u * u + k0 * u + (k4 + t);
    else
        w = k0 * u + (k4 + t);
    const auto conducting = w > zero;
    const P clampedW = conducting ? w : zero;
    P rootW;
    for (int i = 0; i < 4; ++i)
        rootW[i] = __builtin_sqrt(clampedW[i]);
    const P w15 = clampedW * rootW;
    const P inverseKnee = Sample(1) / (t + k2);
    const P plateFactor = t * inverseKnee;
    const P drive = k1 * u + k3;
    P dwdu;
    if constexpr (quadraticDrive)
        dwdu = Sample(2) * k5 * u + k0;
    else
        dwdu = k0;
    // The factors that do not wait for the square root are formed beside it (the scalar V2 model uses the same
    // expressions).
    const P currentFactor = plateFactor * drive;
    const P gridW15Factor = plateFactor * k1;
    const P gridRootFactor = plateFactor * (Sample(1.5) * dwdu * drive);
    const P plateW15Factor = drive * (k2 * inverseKnee * inverseKnee);
    const P plateRootFactor = drive * (Sample(1.5) * t * inverseKnee);
    const P ip = currentFactor * w15;
    const P dg = gridW15Factor * w15 + gridRootFactor * rootW;
    const P dp = plateW15Factor * w15 + plateRootFactor * rootW;
    const P dk = -(dg + dp);
    current = conducting ? ip : zero;
    derivativeVg = conducting ? dg : zero;
    derivativeVp = conducting ? dp : zero;
    derivativeVk = conducting ? dk : zero;
}

/** platePacks with its results stored to four lane arrays. */
template <typename Sample>
[[gnu::always_inline]] inline void plateLanes(const VectorizedVantorPlateLaw<Sample>& law, const Sample* __restrict vg,
                                              const Sample* __restrict vk, const Sample* __restrict vp,
                                              Sample* __restrict current, Sample* __restrict derivativeVg,
                                              Sample* __restrict derivativeVk, Sample* __restrict derivativeVp) noexcept
{
    Pack<Sample> i, g, k, p;
    platePacks(law, vg, vk, vp, i, g, k, p);
    store<Sample>(current, i);
    store<Sample>(derivativeVg, g);
    store<Sample>(derivativeVp, p);
    store<Sample>(derivativeVk, k);
}

/** The four-lane quadratic-to-linear grid law on law's constants, results as vector values (u clamped at 0 from below
 * first), branch-free. With linearTerms false the caller has found b = c = 0 in every lane and the quadratic part is
 * a x^2 alone: the terms left out only add zeros, so every finite result is the same to the bit. */
// PackType is Pack<Sample> (a vector type is not deduced from an alias template).
template <bool linearTerms = true, typename Sample, typename PackType>
[[gnu::always_inline]] inline void gridPacks(const VectorizedQuadraticToLinearGridLaw<Sample>& law,
                                             const Sample* __restrict vg, const Sample* __restrict vk,
                                             PackType& current, PackType& derivativeVg, PackType& derivativeVk,
                                             PackType& derivativeVp) noexcept
{
    using P = Pack<Sample>;
    P knee, slope, kneeCurrent, a, b{}, c{}, g, k;
    load<Sample>(knee, law.knee);
    load<Sample>(slope, law.slope);
    load<Sample>(kneeCurrent, law.kneeCurrent);
    load<Sample>(a, law.a);
    if constexpr (linearTerms) {
        load<Sample>(b, law.b);
        load<Sample>(c, law.c);
    }
    load<Sample>(g, vg);
    load<Sample>(k, vk);
    const P zero = P{};
    const P u = g - k;
    const auto above = u > zero;
    const P x = above ? u : zero;
    const auto linearPart = x >= knee;
    P quadraticCurrent, quadraticSlope;
    if constexpr (linearTerms) {
        quadraticCurrent = a * x * x + b * x + c;
        quadraticSlope = Sample(2) * a * x + b;
    } else {
        quadraticCurrent = a * x * x;
        quadraticSlope = Sample(2) * a * x;
    }
    const P linearCurrent = (x - knee) * slope + kneeCurrent;
    const P slopeHere = linearPart ? slope : quadraticSlope;
    const P dg = above ? slopeHere : zero;
    current = linearPart ? linearCurrent : quadraticCurrent;
    derivativeVg = dg;
    derivativeVk = -dg;
    derivativeVp = zero;
}

/** gridPacks with its results stored to four lane arrays. */
template <typename Sample>
[[gnu::always_inline]] inline void gridLanes(const VectorizedQuadraticToLinearGridLaw<Sample>& law,
                                             const Sample* __restrict vg, const Sample* __restrict vk,
                                             Sample* __restrict current, Sample* __restrict derivativeVg,
                                             Sample* __restrict derivativeVk, Sample* __restrict derivativeVp) noexcept
{
    Pack<Sample> i, g, k, p;
    gridPacks(law, vg, vk, i, g, k, p);
    store<Sample>(current, i);
    store<Sample>(derivativeVg, g);
    store<Sample>(derivativeVk, k);
    store<Sample>(derivativeVp, p);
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
    derivatives 0 in every lane whose w is not positive. The named models below differ only in the lane record they
    carry (RecordSize entries per lane) and in how they fill the law's constants. */
template <typename Sample, int VectorWidth, int RecordSize>
class VectorizedVantorPlateLawModel : public VectorizedTriodePlateCurrentModel<Sample, VectorWidth>
{
public:
    std::span<const Sample> getParameters(int lane) const noexcept override;
    void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                  Sample* derivativeVg, Sample* derivativeVk,
                                  Sample* derivativeVp) const noexcept override;

protected:
    /** Points the inline law at this object's constants; the derived constructor fills them and the records. */
    VectorizedVantorPlateLawModel() noexcept { this->inlineLaw = &law; }

    /** Stores one lane: the record's first RecordSize entries of {p0, p1, p2, p3, p4, p5} and the law's constants. */
    void setLane(int lane, double mu, double perveanceSlope, double kneeVoltage, double perveance, double offsetVoltage,
                 double quadraticGridTerm) noexcept;

private:
    std::array<std::array<Sample, RecordSize>, 4> laneRecords{};
    VectorizedVantorPlateLaw<Sample> law;
};

/** Four-lane in-house plate law with a quadratic grid term per lane (records of six entries). */
template <typename Sample, int VectorWidth>
class VectorizedVantorTriodePlateCurrentModel final : public VectorizedVantorPlateLawModel<Sample, VectorWidth, 6>
{
public:
    /** Builds the lane records and the coefficient vectors together. */
    explicit VectorizedVantorTriodePlateCurrentModel(
        const std::array<VantorTriodePlateQuadraticParameters, 4>& lanes) noexcept;
};

/** Four-lane form of VantorTriodePlateCurrentModelV2 (records of five entries); lane by lane it gives exactly the
    scalar model's numbers. */
template <typename Sample, int VectorWidth>
class VectorizedVantorTriodePlateCurrentModelV2 final : public VectorizedVantorPlateLawModel<Sample, VectorWidth, 5>
{
public:
    /** Builds the lane records and the coefficient vectors together (p5 = 0 in every lane). */
    explicit VectorizedVantorTriodePlateCurrentModelV2(
        const std::array<VantorTriodePlateParameters, 4>& lanes) noexcept;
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
