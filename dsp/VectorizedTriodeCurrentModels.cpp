#include "dsp/VectorizedTriodeCurrentModels.h"

#include <cmath>

namespace Vantor {

namespace {

// Written as one straight loop over the lanes with every region choice a select, so the compiler turns it into
// two-wide vector code; the operation order matches the scalar V2 model term by term, which keeps the lanes
// bit-identical to it.
template <typename Sample>
void plateLanes(const Sample* p0, const Sample* p5, const Sample* p3, const Sample* p4, const Sample* p1,
                const Sample* p2, const Sample* __restrict vg, const Sample* __restrict vk, const Sample* __restrict vp,
                Sample* __restrict current, Sample* __restrict derivativeVg, Sample* __restrict derivativeVk,
                Sample* __restrict derivativeVp) noexcept
{
    // Local copies: the compiler may evaluate a load from them in a lane that the mask discards, which it may not
    // assume for loads through the caller's pointers.
    Sample k0[4], k5[4], k3[4], k4[4], k1[4], k2[4];
    for (int i = 0; i < 4; ++i) {
        k0[i] = p0[i];
        k5[i] = p5[i];
        k3[i] = p3[i];
        k4[i] = p4[i];
        k1[i] = p1[i];
        k2[i] = p2[i];
    }
    for (int i = 0; i < 4; ++i) {
        const Sample u = vg[i] - vk[i];
        const Sample t = vp[i] - vk[i];
        const Sample w = k5[i] * u * u + k0[i] * u + k4[i] + t;
        const bool conducting = w > Sample(0);
        const Sample clampedW = conducting ? w : Sample(0);
        const Sample rootW = std::sqrt(clampedW);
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

} // namespace

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModel<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModel(
    const std::array<VantorTriodePlateQuadraticParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[i];
        laneRecords[i] = {Sample(lane.mu),        Sample(lane.perveanceSlope), Sample(lane.kneeVoltage),
                          Sample(lane.perveance), Sample(lane.offsetVoltage),  Sample(lane.quadraticGridTerm)};
        p0[i] = Sample(lane.mu);
        p5[i] = Sample(lane.quadraticGridTerm);
        p3[i] = Sample(lane.perveance);
        p4[i] = Sample(lane.offsetVoltage);
        p1[i] = Sample(lane.perveanceSlope);
        p2[i] = Sample(lane.kneeVoltage);
    }
}

template <typename Sample, int VectorWidth>
std::span<const Sample>
VectorizedVantorTriodePlateCurrentModel<Sample, VectorWidth>::getParameters(int lane) const noexcept
{
    return laneRecords[static_cast<std::size_t>(lane)];
}

template <typename Sample, int VectorWidth>
void VectorizedVantorTriodePlateCurrentModel<Sample, VectorWidth>::getCurrentAndDerivatives(
    const Sample* vg, const Sample* vk, const Sample* vp, Sample* current, Sample* derivativeVg, Sample* derivativeVk,
    Sample* derivativeVp) const noexcept
{
    plateLanes(p0, p5, p3, p4, p1, p2, vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
}

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModelV2<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModelV2(
    const std::array<VantorTriodePlateParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[i];
        laneRecords[i] = {Sample(lane.mu), Sample(lane.perveanceSlope), Sample(lane.kneeVoltage),
                          Sample(lane.perveance), Sample(lane.offsetVoltage)};
        p0[i] = Sample(lane.mu);
        p5[i] = Sample(0);
        p3[i] = Sample(lane.perveance);
        p4[i] = Sample(lane.offsetVoltage);
        p1[i] = Sample(lane.perveanceSlope);
        p2[i] = Sample(lane.kneeVoltage);
    }
}

template <typename Sample, int VectorWidth>
std::span<const Sample>
VectorizedVantorTriodePlateCurrentModelV2<Sample, VectorWidth>::getParameters(int lane) const noexcept
{
    return laneRecords[static_cast<std::size_t>(lane)];
}

template <typename Sample, int VectorWidth>
void VectorizedVantorTriodePlateCurrentModelV2<Sample, VectorWidth>::getCurrentAndDerivatives(
    const Sample* vg, const Sample* vk, const Sample* vp, Sample* current, Sample* derivativeVg, Sample* derivativeVk,
    Sample* derivativeVp) const noexcept
{
    plateLanes(p0, p5, p3, p4, p1, p2, vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
}

template <typename Sample, int VectorWidth>
VectorizedQuadraticToLinearTriodeGridCurrentModel<Sample, VectorWidth>::
    VectorizedQuadraticToLinearTriodeGridCurrentModel(
        const std::array<QuadraticToLinearTriodeGridParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[i];
        laneRecords[i] = {Sample(lane.quadratic), Sample(lane.linear), Sample(lane.constant), Sample(lane.kneeVoltage)};
        // Same expressions as the scalar model, so the linear part matches it exactly.
        slope[i] = Sample(2.0 * lane.quadratic * lane.kneeVoltage + lane.linear);
        kneeCurrent[i] = Sample(lane.quadratic * lane.kneeVoltage * lane.kneeVoltage + lane.linear * lane.kneeVoltage +
                                lane.constant);
        knee[i] = Sample(lane.kneeVoltage);
        a[i] = Sample(lane.quadratic);
        b[i] = Sample(lane.linear);
        c[i] = Sample(lane.constant);
    }
}

template <typename Sample, int VectorWidth>
std::span<const Sample>
VectorizedQuadraticToLinearTriodeGridCurrentModel<Sample, VectorWidth>::getParameters(int lane) const noexcept
{
    return laneRecords[static_cast<std::size_t>(lane)];
}

template <typename Sample, int VectorWidth>
void VectorizedQuadraticToLinearTriodeGridCurrentModel<Sample, VectorWidth>::getCurrentAndDerivatives(
    const Sample* __restrict vg, const Sample* __restrict vk, const Sample*, Sample* __restrict current,
    Sample* __restrict derivativeVg, Sample* __restrict derivativeVk, Sample* __restrict derivativeVp) const noexcept
{
    Sample kSlope[4], kKneeCurrent[4], kKnee[4], kA[4], kB[4];
    for (int i = 0; i < 4; ++i) {
        kSlope[i] = slope[i];
        kKneeCurrent[i] = kneeCurrent[i];
        kKnee[i] = knee[i];
        kA[i] = a[i];
        kB[i] = b[i];
    }
    for (int i = 0; i < 4; ++i) {
        const Sample u = vg[i] - vk[i];
        const bool above = u > Sample(0);
        const Sample x = above ? u : Sample(0);
        const bool linearPart = x >= kKnee[i];
        const Sample quadraticCurrent = kA[i] * x * x + kB[i] * x + c[i];
        const Sample linearCurrent = (x - kKnee[i]) * kSlope[i] + kKneeCurrent[i];
        const Sample quadraticSlope = Sample(2) * kA[i] * x + kB[i];
        const Sample linearSlope = kSlope[i];
        const Sample slopeHere = linearPart ? linearSlope : quadraticSlope;
        const Sample dg = above ? slopeHere : Sample(0);
        const Sample dk = -dg;
        current[i] = linearPart ? linearCurrent : quadraticCurrent;
        derivativeVg[i] = dg;
        derivativeVk[i] = dk;
        derivativeVp[i] = Sample(0);
    }
}

template class VectorizedVantorTriodePlateCurrentModel<double, 2>;
template class VectorizedVantorTriodePlateCurrentModelV2<double, 2>;
template class VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2>;

} // namespace Vantor
