#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"
#include "dsp/VectorizedTriodeCurrentModels.h"

#include <array>

namespace Vantor {

/** Tube data that travels with a triode's current models; the nodal solvers read none of it. */
struct TriodeTubeData
{
    double plateResistance = 0.0; ///< internal plate resistance (ohm)
    double capacitance1 = 0.0;    ///< F
    double capacitance2 = 0.0;    ///< F
    double capacitance3 = 0.0;    ///< F
};

/** One triode's grid- and plate-current models with its tube data. The set points to the models and owns nothing;
    amplifier models define their sets as read-only statics that outlive every processor. */
struct TriodeModelSet
{
    const TriodeGridCurrentModel* gridCurrentModel = nullptr;
    const TriodePlateCurrentModel* plateCurrentModel = nullptr;
    TriodeTubeData tubeData;
};

/** Four-lane twin of TriodeModelSet: models that evaluate four triodes at once, and one tube record per lane. */
struct VectorizedTriodeModelSet
{
    const VectorizedTriodeGridCurrentModel<double, 2>* gridCurrentModel = nullptr;
    const VectorizedTriodePlateCurrentModel<double, 2>* plateCurrentModel = nullptr;
    std::array<TriodeTubeData, 4> lanes;
};

} // namespace Vantor
