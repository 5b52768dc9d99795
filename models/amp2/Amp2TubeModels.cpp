/*
 * Turns one set of triode constants into single-lane and four-lane model objects and bundles them
 * into the sets that the circuits use. The sets hold addresses of the models, so the models must
 * stay in place for as long as a set is in use.
 */
#include "models/amp2/Amp2TubeModels.h"

#include <array>

namespace Vantor::Amp2TubeModels {

namespace {

constexpr VantorTriodePlateParameters plate{79.334984, 2.202666576e-7, 0.42, perveance, 14.645};
// At the 5 V knee the square law gives 0.000215 · 25, about 5.4 mA; the tangent goes on from there
// at about 2.15 mA per volt.
constexpr QuadraticToLinearTriodeGridParameters grid{0.0002152147111422227, 0.0, 0.0, 5.0};

constexpr std::array<VantorTriodePlateParameters, 4> vectorPlateParameters{plate, plate, plate, plate};
constexpr std::array<QuadraticToLinearTriodeGridParameters, 4> vectorGridParameters{grid, grid, grid, grid};

} // namespace

// Defined in dependency order in one translation unit, so each is built before the next one refers to it.
const VantorTriodePlateCurrentModelV2 triodePlateModel{plate};
const QuadraticToLinearTriodeGridCurrentModel triodeGridModel{grid};
const TriodeTubeData triodeTubeData{62500.0, 2.3e-12, 2.4e-12, 9e-13};
const TriodeModelSet amp2Triode{&triodeGridModel, &triodePlateModel, triodeTubeData};
const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorTriodePlateModel{vectorPlateParameters};
const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel{vectorGridParameters};

namespace {

// Each call gives a separate set, but they point to the same two vector models, so a changed
// constant reaches crunch and ultra alike.
VectorizedTriodeModelSet fourLaneSet() noexcept
{
    return {&vectorTriodeGridModel,
            &vectorTriodePlateModel,
            {triodeTubeData, triodeTubeData, triodeTubeData, triodeTubeData}};
}

} // namespace

const VectorizedTriodeModelSet ultraTriode1 = fourLaneSet();
const VectorizedTriodeModelSet ultraTriode2 = fourLaneSet();
const VectorizedTriodeModelSet crunchTriode1 = fourLaneSet();
const VectorizedTriodeModelSet crunchTriode2 = fourLaneSet();

} // namespace Vantor::Amp2TubeModels
