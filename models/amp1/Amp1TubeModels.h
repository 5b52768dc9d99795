#pragma once

#include "dsp/TriodeModelSet.h"

namespace Vantor::Amp1TubeModels {

/** The triode models of every Amp 1 processor in the process: read-only statics, complete before the first processor
    is built (static initialisation of this library), never written and never destroyed while the library is loaded.
    Processors and their solvers hold plain pointers to them; evaluation keeps no state in the models, so any number
    of threads may use them at once. */

/** Tube data carried by every set and read by no solver: 62500 ohm, 2.3 pF, 2.4 pF, 0.9 pF. */
extern const TriodeTubeData triodeTubeData;

/** Single-lane plate law of the shared stages: mu 79.334984 (the four-lane law uses 92), otherwise as below. */
extern const VantorTriodePlateCurrentModelV2 triodePlateModel;

/** Single-lane grid law: 0.0002152147111422227 A/V^2 up to a 5 V knee, then its tangent. */
extern const QuadraticToLinearTriodeGridCurrentModel triodeGridModel;

/** Four-lane plate law of the channel stages, mu 92 on every lane. */
extern const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorTriodePlateModel;

/** Four-lane grid law, the single-lane constants on every lane. */
extern const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel;

/** Both triodes of the shared stages. */
extern const TriodeModelSet sharedTriode;

/** First and second triode of the rhythm lanes. */
extern const VectorizedTriodeModelSet rhythmTriode1;
extern const VectorizedTriodeModelSet rhythmTriode2;

/** First and second triode of the lead lanes. */
extern const VectorizedTriodeModelSet leadTriode1;
extern const VectorizedTriodeModelSet leadTriode2;

/** The perveance of both plate laws; one unit in the last place above the double nearest to 1.6743249e-6. */
inline constexpr double perveance = 1.6743249000000001e-6;

} // namespace Vantor::Amp1TubeModels
