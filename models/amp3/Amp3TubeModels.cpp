/*
 * Defines the shared constants of the tube stages and the gain and master tapers. The parameter
 * sets at the top build one single-lane and one four-lane pair of grid and plate models. The stage
 * sets then join these models by address with the common tube data, and the taper tables point to
 * their descriptors in the same way. Whoever holds a set therefore depends on the models here
 * staying alive.
 */
#include "models/amp3/Amp3TubeModels.h"

#include <array>

namespace Vantor::Amp3TubeModels {

namespace {

constexpr VantorTriodePlateParameters plate{105.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645};
constexpr QuadraticToLinearTriodeGridParameters grid{0.0002152147111422227, 0.0, 0.0, 5.0};
constexpr VantorTriodePlateQuadraticParameters vectorPlate{89.5544, 4.171717e-8, 4.2, 1.09433e-6, 50.5, 0.16};

// One entry per lane. Giving a lane its own tube means replacing its entry here, and the set of
// the other channel changes with it because both use the same models.
constexpr std::array<VantorTriodePlateQuadraticParameters, 4> vectorPlateParameters{vectorPlate, vectorPlate,
                                                                                    vectorPlate, vectorPlate};
constexpr std::array<QuadraticToLinearTriodeGridParameters, 4> vectorGridParameters{grid, grid, grid, grid};

constexpr std::array<float, 5> fivePointBreakpoints{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr std::array<float, 6> sixPointBreakpoints{0.0f, 0.35f, 0.5f, 0.7f, 0.8f, 1.0f};

} // namespace

// Defined in dependency order in one translation unit, so each is built before the next one refers to it.
const VantorTriodePlateCurrentModelV2 triodePlateModel{plate};
const QuadraticToLinearTriodeGridCurrentModel triodeGridModel{grid};
const TriodeTubeData triodeTubeData{62500.0, 2.3e-12, 2.4e-12, 9e-13};
const TriodeModelSet triodeStage{&triodeGridModel, &triodePlateModel, triodeTubeData};
const VectorizedVantorTriodePlateCurrentModel<double, 2> vectorTriodePlateModel{vectorPlateParameters};
const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel{vectorGridParameters};

namespace {

// The tube data is read when this runs, so the sets that call it must stay below the definition of
// triodeTubeData.
VectorizedTriodeModelSet fourLaneSet() noexcept
{
    return {&vectorTriodeGridModel,
            &vectorTriodePlateModel,
            {triodeTubeData, triodeTubeData, triodeTubeData, triodeTubeData}};
}

} // namespace

// Equal in content but four distinct objects, so each triode position has its own address.
const VectorizedTriodeModelSet channel2TubeA = fourLaneSet();
const VectorizedTriodeModelSet channel2TubeB = fourLaneSet();
const VectorizedTriodeModelSet channel3TubeA = fourLaneSet();
const VectorizedTriodeModelSet channel3TubeB = fourLaneSet();

const TaperDescriptor sixPointTaper{0, 0};
const TaperDescriptor fivePointTaper{0, 0};

const TaperTable<5> channel1GainTaper{&fivePointTaper, fivePointBreakpoints, {0.0f, 0.02f, 0.2f, 0.5f, 1.0f}};
const TaperTable<5> channel23GainTaper{&fivePointTaper, fivePointBreakpoints, {0.0f, 0.01f, 0.05f, 0.3f, 1.0f}};
// Falls as the position rises, opposite to the gain tapers, and ends at 0.01 rather than 0.
const TaperTable<6> masterTaper{&sixPointTaper, sixPointBreakpoints, {1.0f, 0.8f, 0.1f, 0.05f, 0.02f, 0.01f}};

} // namespace Vantor::Amp3TubeModels
