#pragma once

#include "dsp/TriodeModelSet.h"

namespace Vantor::Amp2TubeModels {

/** The one tube type of every Amp 2 processor in the process: read-only statics, complete before the first
    processor is built (static initialisation of this library), never written and never destroyed while the library
    is loaded. Every circuit of every processor holds plain pointers to these objects; evaluation keeps no state in
    the models, so any number of audio threads may use them at once without a lock. */

/** Plate law: mu 79.334984, perveance slope 2.202666576e-7 A/V^2.5, knee 0.42 V, perveance 1.6743249000000001e-6
    A/V^1.5, offset 14.645 V. */
extern const VantorTriodePlateCurrentModelV2 triodePlateModel;

/** Grid law: 0.0002152147111422227 A/V^2 up to a 5 V knee, then its tangent. */
extern const QuadraticToLinearTriodeGridCurrentModel triodeGridModel;

/** The plate law on four lanes, the same constants on every lane. */
extern const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorTriodePlateModel;

/** The grid law on four lanes, the same constants on every lane. */
extern const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel;

/** Tube data of every set: plate resistance 62500 ohm, capacitances 2.3 pF, 2.4 pF (grid to plate) and 0.9 pF.
    The preamp circuits read none of it. */
extern const TriodeTubeData triodeTubeData;

/** The single-lane set: both triodes of both clean circuits and the power amp's triode stage. */
extern const TriodeModelSet amp2Triode;

/** First and second triode of the crunch channel's four-lane preamp. */
extern const VectorizedTriodeModelSet crunchTriode1;
extern const VectorizedTriodeModelSet crunchTriode2;

/** First and second triode of the ultra channel's four-lane preamp. */
extern const VectorizedTriodeModelSet ultraTriode1;
extern const VectorizedTriodeModelSet ultraTriode2;

/** The perveance; one unit in the last place above the double nearest to 1.6743249e-6. */
inline constexpr double perveance = 1.6743249000000001e-6;

} // namespace Vantor::Amp2TubeModels
