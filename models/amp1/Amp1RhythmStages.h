#pragma once

#include "models/amp1/Amp1ChannelStages.h"

#include <array>

namespace Vantor {

/** Component record of one rhythm lane, in the order the stages load it (volts, ohms, farads). */
struct Amp1RhythmStageValues
{
    double vb1Volts;
    double rp1Ohms;
    double rk1Ohms;
    double cp1Farads;
    double cgp1Farads;
    double ck1Farads;
    double cc1Farads;
    double rx1Ohms;
    double raOhms;
    double rbOhms;
    double ruOhms;
    double rlOhms;
    double rsOhms;
    double caFarads;
    double cbFarads;
    double cuFarads;
    double csFarads;
    double rgOhms;
    double vb2Volts;
    double rp2Ohms;
    double rk2Ohms;
    double cp2Farads;
    double cgp2Farads;
    double ck2Farads;
    double cc2Farads;
    double rloadOhms;
};

/** Netlist of one rhythm lane: the stage triode (grid at the input, K1, P1) with its plate and cathode networks,
    the coupling and crunch/bright divider X1 to X4 and W, and the replica of the next triode (G2, K2, P2) with its
    coupling capacitor into RLOAD at XL. */
struct Amp1RhythmCircuit
{
    enum Node : int
    {
        p1,
        k1,
        x1,
        x2,
        x3,
        w,
        x4,
        g2,
        p2,
        k2,
        xl
    };
    enum Component : int
    {
        vb1,
        rp1,
        rk1,
        cp1,
        cgp1,
        ck1,
        cc1,
        rx1,
        ra,
        rb,
        ru,
        rl,
        rs,
        ca,
        cb,
        cu,
        cs,
        rg,
        vb2,
        rp2,
        rk2,
        cp2,
        cgp2,
        ck2,
        cc2,
        rload
    };

    static constexpr int nodeCount = 11;
    static constexpr int componentCount = 26;
    static constexpr int outputNode = g2;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::resistance,  K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::capacitance,
        K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::capacitance,
        K::capacitance, K::capacitance, K::capacitance, K::resistance,  K::voltage,     K::resistance,  K::resistance,
        K::capacitance, K::capacitance, K::capacitance, K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 12> resistors{{
        {T::supply(vb1), T::node(p1), rp1},
        {T::node(k1), T::ground(), rk1},
        {T::node(x1), T::ground(), rx1},
        {T::node(x1), T::node(x2), ra},
        {T::node(x2), T::node(x3), rb},
        {T::node(x3), T::node(x4), rs},
        {T::node(x3), T::node(w), ru},
        {T::node(w), T::ground(), rl},
        {T::node(w), T::node(g2), rg},
        {T::supply(vb2), T::node(p2), rp2},
        {T::node(k2), T::ground(), rk2},
        {T::node(xl), T::ground(), rload},
    }};
    static constexpr std::array<NodalBranch, 12> capacitors{{
        {T::node(p1), T::ground(), cp1},
        {T::input(), T::node(p1), cgp1},
        {T::node(p1), T::node(x1), cc1},
        {T::node(k1), T::ground(), ck1},
        {T::node(x1), T::node(x2), ca},
        {T::node(x2), T::node(x3), cb},
        {T::node(x3), T::node(w), cu},
        {T::node(x4), T::ground(), cs},
        {T::node(g2), T::node(p2), cgp2},
        {T::node(p2), T::ground(), cp2},
        {T::node(p2), T::node(xl), cc2},
        {T::node(k2), T::ground(), ck2},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(k1), T::node(p1)},
        {T::node(g2), T::node(k2), T::node(p2)},
    }};
    static constexpr std::array<int, 7> newtonNodes{p1, k1, x2, x3, g2, p2, k2};
};

/** The rhythm channel's four triode stages (Amp1ChannelStages over the rhythm lane netlist). Built with the stored
    lane records and rest voltages, at rest, pointing at the rhythm model sets, at 44100 Hz until told otherwise. */
class Amp1RhythmStages final : public Amp1ChannelStages<Amp1RhythmCircuit, Amp1RhythmStageValues>
{
public:
    using Node = Amp1RhythmCircuit::Node;
    using Component = Amp1RhythmCircuit::Component;

    Amp1RhythmStages() noexcept;

    /** The stored record of a lane (0..3): in lane 0 the pre-gain split at 0.1, bright on, crunch off. */
    static const Amp1RhythmStageValues& storedLaneValues(int lane) noexcept;

    /** The resting node voltages of a lane (0..3), in node order. */
    static const std::array<double, Amp1RhythmCircuit::nodeCount>& storedRestVoltages(int lane) noexcept;
};

} // namespace Vantor
