#include "dsp/VectorizedTriodeCurrentModels.h"

#include <cmath>

namespace Vantor {

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModel<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModel(
    const std::array<VantorTriodePlateQuadraticParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[i];
        laneRecords[i] = {Sample(lane.mu),        Sample(lane.perveanceSlope), Sample(lane.kneeVoltage),
                          Sample(lane.perveance), Sample(lane.offsetVoltage),  Sample(lane.quadraticGridTerm)};
        law.p0[i] = Sample(lane.mu);
        law.p5[i] = Sample(lane.quadraticGridTerm);
        law.p3[i] = Sample(lane.perveance);
        law.p4[i] = Sample(lane.offsetVoltage);
        law.p1[i] = Sample(lane.perveanceSlope);
        law.p2[i] = Sample(lane.kneeVoltage);
    }
    this->inlineLaw = &law;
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
    VectorizedTriodeKernels::plateLanes(law, vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
}

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModelV2<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModelV2(
    const std::array<VantorTriodePlateParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[i];
        laneRecords[i] = {Sample(lane.mu), Sample(lane.perveanceSlope), Sample(lane.kneeVoltage),
                          Sample(lane.perveance), Sample(lane.offsetVoltage)};
        law.p0[i] = Sample(lane.mu);
        law.p5[i] = Sample(0);
        law.p3[i] = Sample(lane.perveance);
        law.p4[i] = Sample(lane.offsetVoltage);
        law.p1[i] = Sample(lane.perveanceSlope);
        law.p2[i] = Sample(lane.kneeVoltage);
    }
    this->inlineLaw = &law;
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
    VectorizedTriodeKernels::plateLanes(law, vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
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
        law.slope[i] = Sample(2.0 * lane.quadratic * lane.kneeVoltage + lane.linear);
        law.kneeCurrent[i] = Sample(lane.quadratic * lane.kneeVoltage * lane.kneeVoltage +
                                    lane.linear * lane.kneeVoltage + lane.constant);
        law.knee[i] = Sample(lane.kneeVoltage);
        law.a[i] = Sample(lane.quadratic);
        law.b[i] = Sample(lane.linear);
        law.c[i] = Sample(lane.constant);
    }
    this->inlineLaw = &law;
}

template <typename Sample, int VectorWidth>
std::span<const Sample>
VectorizedQuadraticToLinearTriodeGridCurrentModel<Sample, VectorWidth>::getParameters(int lane) const noexcept
{
    return laneRecords[static_cast<std::size_t>(lane)];
}

template <typename Sample, int VectorWidth>
void VectorizedQuadraticToLinearTriodeGridCurrentModel<Sample, VectorWidth>::getCurrentAndDerivatives(
    const Sample* vg, const Sample* vk, const Sample*, Sample* current, Sample* derivativeVg, Sample* derivativeVk,
    Sample* derivativeVp) const noexcept
{
    VectorizedTriodeKernels::gridLanes(law, vg, vk, current, derivativeVg, derivativeVk, derivativeVp);
}

template class VectorizedVantorTriodePlateCurrentModel<double, 2>;
template class VectorizedVantorTriodePlateCurrentModelV2<double, 2>;
template class VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2>;

} // namespace Vantor
