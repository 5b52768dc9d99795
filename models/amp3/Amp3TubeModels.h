#pragma once

#include "dsp/TaperTable.h"
#include "dsp/TriodeModelSet.h"

namespace Vantor::Amp3TubeModels {

/** The tube models, stage constant sets and taper tables that every Amp 3 processor in the process shares:
    read-only statics, complete before the first processor is built (static initialisation of this library), never
    written afterwards. Circuits hold plain pointers to them; evaluation keeps no state, so any number of audio
    threads may use them at once without a lock. */

/** Plate law of the channel-1 triodes: mu 105.334984, perveance slope 2.202666576e-7 A/V^2.5, knee 0.42 V,
    perveance 1.6743249e-6 A/V^1.5, offset 14.645 V. */
extern const VantorTriodePlateCurrentModelV2 triodePlateModel;

/** Grid law: 0.0002152147111422227 A/V^2 up to a 5 V knee, then its tangent. */
extern const QuadraticToLinearTriodeGridCurrentModel triodeGridModel;

/** Tube data of every set: plate resistance 62500 ohm, capacitances 2.3 pF, 2.4 pF and 0.9 pF. The preamp
    networks read none of it. */
extern const TriodeTubeData triodeTubeData;

/** The single-lane set of every triode of both channel-1 networks. */
extern const TriodeModelSet triodeStage;

/** Plate law of the channel-2/3 triodes on four lanes, the same in every lane: mu 89.5544, perveance slope
    4.171717e-8 A/V^2.5, knee 4.2 V, perveance 1.09433e-6 A/V^1.5, offset 50.5 V, quadratic grid term 0.16 1/V. */
extern const VectorizedVantorTriodePlateCurrentModel<double, 2> vectorTriodePlateModel;

/** The grid law on four lanes, the same constants in every lane. */
extern const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorTriodeGridModel;

/** Triode A and triode B of the channel-2 and of the channel-3 four-lane network. */
extern const VectorizedTriodeModelSet channel2TubeA;
extern const VectorizedTriodeModelSet channel2TubeB;
extern const VectorizedTriodeModelSet channel3TubeA;
extern const VectorizedTriodeModelSet channel3TubeB;

/** Exact-match offsets of the five-point and of the six-point tapers (both 0: the first and the last breakpoint). */
extern const TaperDescriptor fivePointTaper;
extern const TaperDescriptor sixPointTaper;

/** Channel-1 gain pot: 0, 0.02, 0.2, 0.5, 1 at 0, 0.25, 0.5, 0.75, 1. */
extern const TaperTable<5> channel1GainTaper;

/** Channel-2/3 gain pots: 0, 0.01, 0.05, 0.3, 1 at 0, 0.25, 0.5, 0.75, 1. */
extern const TaperTable<5> channel23GainTaper;

/** Master: 1, 0.8, 0.1, 0.05, 0.02, 0.01 at 0, 0.35, 0.5, 0.7, 0.8, 1. */
extern const TaperTable<6> masterTaper;

} // namespace Vantor::Amp3TubeModels
