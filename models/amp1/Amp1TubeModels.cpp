/*
 * Builds the read-only triode laws and bundles them into the sets that solvers point to. One
 * single-lane pair serves the shared stages; one four-lane pair serves the lead and rhythm sets
 * alike, which differ only in address. A change to a four-lane constant therefore reaches both
 * channels.
 */
#include "models/amp1/Amp1TubeModels.h"

#include <array>

namespace Vantor::Amp1TubeModels {

namespace {

constexpr VantorTriodePlateParameters singleLanePlate{79.334984, 2.202666576e-7, 0.42, perveance, 14.645};
constexpr VantorTriodePlateParameters fourLanePlate{92.0, 2.202666576e-7, 0.42, perveance, 14.645};
// At the 5 V knee the square law gives 0.0002152 * 25 = 5.38 mA, and the straight line above it
// continues with a slope of 2.15 mA/V.
constexpr QuadraticToLinearTriodeGridParameters grid{0.0002152147111422227, 0.0, 0.0, 5.0};

constexpr std::array<VantorTriodePlateParameters, 4> vectorPlateParameters{fourLanePlate, fourLanePlate, fourLanePlate,
                                                                           fourLanePlate};
constexpr std::array<QuadraticToLinearTriodeGridParameters, 4> vectorGridParameters{grid, grid, grid, grid};

} // namespace

// Defined in dependency order in one translation unit, so each is built before the next one refers to it.
const TriodeTubeData triodeTubeData{62500.0, 2.3e-12, 2.4e-12, 9e-13};
const VantorTriodePlateCurrentModelV2 triodePlateModel{singleLanePlate};
const QuadraticToLinearTriodeGridCurrentModel triodeGridModel{grid};
const TriodeModelSet sharedTriode{&triodeGridModel, &triodePlateModel, triodeTubeData};
const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorTriodePlateModel{vectorPlateParameters};
const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel{vectorGridParameters};

namespace {

// Returns a set with the addresses of the two vector models and the tube data for four lanes. The
// tube data is read here, so a call must come after triodeTubeData is initialised.
VectorizedTriodeModelSet fourLaneSet() noexcept
{
    return {&vectorTriodeGridModel,
            &vectorTriodePlateModel,
            {triodeTubeData, triodeTubeData, triodeTubeData, triodeTubeData}};
}

} // namespace

const VectorizedTriodeModelSet leadTriode1 = fourLaneSet();
const VectorizedTriodeModelSet leadTriode2 = fourLaneSet();
const VectorizedTriodeModelSet rhythmTriode1 = fourLaneSet();
const VectorizedTriodeModelSet rhythmTriode2 = fourLaneSet();

} // namespace Vantor::Amp1TubeModels
