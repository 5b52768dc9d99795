/*
 * Fills the per-lane constants of the four-lane plate and grid laws at construction and hands
 * evaluation to the inlined kernels. Each lane is stored twice: as a record for getParameters and,
 * transposed, in law, where one array holds the same constant for all four lanes so a kernel can
 * load it as one vector. Both copies must be written together, because solvers can read law
 * directly through inlineLaw while other callers read the records.
 */
#include "dsp/VectorizedTriodeCurrentModels.h"

#include <cmath>

namespace Vantor {

template <typename Sample, int VectorWidth, int RecordSize>
void VectorizedVantorPlateLawModel<Sample, VectorWidth, RecordSize>::setLane(int lane, double mu, double perveanceSlope,
                                                                             double kneeVoltage, double perveance,
                                                                             double offsetVoltage,
                                                                             double quadraticGridTerm) noexcept
{
    // The order is p0 to p5, so a five-entry model simply drops the last value, the quadratic
    // term. A RecordSize above 6 would read past this array.
    const Sample record[6] = {Sample(mu),        Sample(perveanceSlope), Sample(kneeVoltage),
                              Sample(perveance), Sample(offsetVoltage),  Sample(quadraticGridTerm)};
    auto& target = laneRecords[static_cast<std::size_t>(lane)];
    for (int k = 0; k < RecordSize; ++k)
        target[static_cast<std::size_t>(k)] = record[k];
    law.p0[lane] = Sample(mu);
    law.p5[lane] = Sample(quadraticGridTerm);
    law.p3[lane] = Sample(perveance);
    law.p4[lane] = Sample(offsetVoltage);
    law.p1[lane] = Sample(perveanceSlope);
    law.p2[lane] = Sample(kneeVoltage);
}

template <typename Sample, int VectorWidth, int RecordSize>
std::span<const Sample>
VectorizedVantorPlateLawModel<Sample, VectorWidth, RecordSize>::getParameters(int lane) const noexcept
{
    // The span views this model's own storage and is valid only while the model lives; lane is not
    // range-checked.
    return laneRecords[static_cast<std::size_t>(lane)];
}

template <typename Sample, int VectorWidth, int RecordSize>
void VectorizedVantorPlateLawModel<Sample, VectorWidth, RecordSize>::getCurrentAndDerivatives(
    const Sample* vg, const Sample* vk, const Sample* vp, Sample* current, Sample* derivativeVg, Sample* derivativeVk,
    Sample* derivativeVp) const noexcept
{
    // Uses the kernel's default form, so the p5 terms are computed even when all four are zero.
    // The pointers are __restrict there: the outputs must not overlap the voltages or each other.
    VectorizedTriodeKernels::plateLanes(law, vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
}

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModel<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModel(
    const std::array<VantorTriodePlateQuadraticParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[static_cast<std::size_t>(i)];
        this->setLane(i, lane.mu, lane.perveanceSlope, lane.kneeVoltage, lane.perveance, lane.offsetVoltage,
                      lane.quadraticGridTerm);
    }
}

template <typename Sample, int VectorWidth>
VectorizedVantorTriodePlateCurrentModelV2<Sample, VectorWidth>::VectorizedVantorTriodePlateCurrentModelV2(
    const std::array<VantorTriodePlateParameters, 4>& lanes) noexcept
{
    for (int i = 0; i < 4; ++i) {
        const auto& lane = lanes[static_cast<std::size_t>(i)];
        // The record has no sixth entry here, so this 0.0 reaches only law.p5.
        this->setLane(i, lane.mu, lane.perveanceSlope, lane.kneeVoltage, lane.perveance, lane.offsetVoltage, 0.0);
    }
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
        // This is the quadratic evaluated at the knee, where the linear part takes over with equal
        // value and slope. With a = 2, b = 1, c = 0 and knee 0.5, the slope is 3 and the knee
        // current 1.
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
    // The plate voltage has no influence, so its parameter is unnamed, yet derivativeVp must still
    // point to four samples because the kernel writes zeros there.
    VectorizedTriodeKernels::gridLanes(law, vg, vk, current, derivativeVg, derivativeVk, derivativeVp);
}

// The member bodies live in this source file, so another sample type, width or record size needs
// its own line here to link.
template class VectorizedVantorPlateLawModel<double, 2, 6>;
template class VectorizedVantorPlateLawModel<double, 2, 5>;
template class VectorizedVantorTriodePlateCurrentModel<double, 2>;
template class VectorizedVantorTriodePlateCurrentModelV2<double, 2>;
template class VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2>;

} // namespace Vantor
