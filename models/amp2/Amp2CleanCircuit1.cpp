/*
 * Loads the first clean circuit from two constant tables, component values and resting node
 * voltages. The constructor hands the voltages to the base class, which puts the circuit at rest,
 * and then sends the values through setComponents. The tables belong together: the voltages hold
 * only for these supplies, plate loads and cathode resistors.
 */
#include "models/amp2/Amp2CleanCircuit1.h"

#include "models/amp2/Amp2TubeModels.h"

#include <utility>

namespace Vantor {

namespace {

using N = Amp2CleanCircuit1Netlist;

// Values stand in the order of the Components struct. A split pot takes two entries, one for each
// side of its wiper: treble 125000 and 125000 ohms, volume 900000 and 100000.
constexpr Amp2CleanCircuit1::Components components{
    255.0,    150000.0, 1500.0,   8e-11,    2.4e-12,  2.2e-5,  4.7e-8,  220000.0, 68000.0, 125000.0, 125000.0,
    235000.0, 25000.0,  900000.0, 100000.0, 470000.0, 1e6,     2.7e-10, 1e-7,     4.7e-8,  1.5e-8,   1.8e-10,
    4.7e-8,   255.0,    100000.0, 1500.0,   8e-11,    2.4e-12, 4.7e-5,  4.7e-8,   170000.0};

// Indexed by Node. The first triode's current agrees at plate and cathode: (255 - 141.837) /
// 150000 and 1.13163 / 1500 both give 0.754 mA.
constexpr Amp2CleanCircuit1::NodeVoltages operatingPoint{
    141.83656531096062, 1.131634346892148,  -5.109004e-11,     1.95222e-16,  9.575382e-17,
    -1.637299e-17,      -5.109047e-11,      -6.643966e-18,     7.530867e-17, 1.553614e-16,
    -9.859399e-15,      166.47329254190043, 1.327900611868793, -3.307928e-11};

} // namespace

Amp2CleanCircuit1::Amp2CleanCircuit1() noexcept : Amp2CleanCircuit(Amp2TubeModels::amp2Triode, operatingPoint)
{
    setComponents(components);
}

// Pairs each value with its enum index because the two orders differ: the table's second entry,
// plateLoad1Ohms, belongs at index 2, while index 1 is supply2. The table holds the pot values
// too, so a later call overwrites the pot controls.
void Amp2CleanCircuit1::setComponents(const Components& t) noexcept
{
    const std::pair<int, double> placed[] = {
        {N::supply1, t.supply1Volts},
        {N::plateLoad1, t.plateLoad1Ohms},
        {N::cathodeResistor1, t.cathodeResistor1Ohms},
        {N::plateCapacitance1, t.plateCapacitance1Farads},
        {N::gridPlateCapacitance1, t.gridPlateCapacitance1Farads},
        {N::cathodeBypass1, t.cathodeBypass1Farads},
        {N::couplingCapacitor1, t.couplingCapacitor1Farads},
        {N::feedLeak, t.feedLeakOhms},
        {N::slopeResistor, t.slopeResistorOhms},
        {N::trebleUpper, t.trebleUpperOhms},
        {N::trebleLower, t.trebleLowerOhms},
        {N::bassPot, t.bassPotOhms},
        {N::midPot, t.midPotOhms},
        {N::volumeUpper, t.volumeUpperOhms},
        {N::volumeLower, t.volumeLowerOhms},
        {N::brightResistor, t.brightResistorOhms},
        {N::gridLeak2, t.gridLeak2Ohms},
        {N::trebleCapacitor, t.trebleCapacitorFarads},
        {N::bassCapacitor, t.bassCapacitorFarads},
        {N::midCapacitor, t.midCapacitorFarads},
        {N::midShuntCapacitor, t.midShuntCapacitorFarads},
        {N::brightCapacitor, t.brightCapacitorFarads},
        {N::couplingCapacitor2, t.couplingCapacitor2Farads},
        {N::supply2, t.supply2Volts},
        {N::plateLoad2, t.plateLoad2Ohms},
        {N::cathodeResistor2, t.cathodeResistor2Ohms},
        {N::plateCapacitance2, t.plateCapacitance2Farads},
        {N::gridPlateCapacitance2, t.gridPlateCapacitance2Farads},
        {N::cathodeBypass2, t.cathodeBypass2Farads},
        {N::couplingCapacitor3, t.couplingCapacitor3Farads},
        {N::load2, t.load2Ohms},
    };
    static_assert(sizeof(placed) / sizeof(placed[0]) == N::componentCount, "every component placed once");
    for (const auto& [component, value] : placed)
        setComponent(component, value);
}

// Still returns the construction values after setComponent or setComponents has changed the
// circuit's own.
const Amp2CleanCircuit1::Components& Amp2CleanCircuit1::storedComponents() noexcept
{
    return components;
}

const Amp2CleanCircuit1::NodeVoltages& Amp2CleanCircuit1::storedOperatingPoint() noexcept
{
    return operatingPoint;
}

} // namespace Vantor
