#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <array>
#include <span>

namespace Vantor {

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

    virtual ~VectorizedTriodePlateCurrentModel() = default;

    /** The parameter record of lane 0..3. */
    virtual std::span<const Sample> getParameters(int lane) const noexcept = 0;

    /** Plate current and its derivatives for the four lanes (voltages in volts, results in A and S). */
    virtual void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                          Sample* derivativeVg, Sample* derivativeVk,
                                          Sample* derivativeVp) const noexcept = 0;
};

/** Grid current of four triodes at once; same layout and guarantees as the four-lane plate interface. */
template <typename Sample, int VectorWidth>
class VectorizedTriodeGridCurrentModel
{
public:
    static constexpr int laneCount = 4;

    virtual ~VectorizedTriodeGridCurrentModel() = default;

    /** The parameter record of lane 0..3. */
    virtual std::span<const Sample> getParameters(int lane) const noexcept = 0;

    /** Grid current and its derivatives for the four lanes. */
    virtual void getCurrentAndDerivatives(const Sample* vg, const Sample* vk, const Sample* vp, Sample* current,
                                          Sample* derivativeVg, Sample* derivativeVk,
                                          Sample* derivativeVp) const noexcept = 0;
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
    alignas(16) Sample p0[4];
    alignas(16) Sample p5[4];
    alignas(16) Sample p3[4];
    alignas(16) Sample p4[4];
    alignas(16) Sample p1[4];
    alignas(16) Sample p2[4];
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
    alignas(16) Sample p0[4];
    alignas(16) Sample p5[4];
    alignas(16) Sample p3[4];
    alignas(16) Sample p4[4];
    alignas(16) Sample p1[4];
    alignas(16) Sample p2[4];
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
    alignas(16) Sample slope[4];
    alignas(16) Sample kneeCurrent[4];
    alignas(16) Sample knee[4];
    alignas(16) Sample a[4];
    alignas(16) Sample b[4];
    alignas(16) Sample c[4];
};

} // namespace Vantor
