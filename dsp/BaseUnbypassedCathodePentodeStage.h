#pragma once

#include "dsp/BasePentodeStage.h"
#include "dsp/TransferTable.h"

#include <memory>

namespace Vantor {

/** A pentode stage with an unbypassed cathode resistor: its small-signal figures and the transfer tables through
    which audio runs, table A the screen current, B the plate voltage and C the grid current, each against the input
    voltage.

    The tables are computed at construction when asked (slow: thousands of Newton solves) or installed later with the
    setters; both happen on the thread that builds the amplifier and allocate. Reading a table is allocation-free.
*/
class BaseUnbypassedCathodePentodeStage : public BasePentodeStage
{
public:
    /** Input step of the computed tables (V). */
    static constexpr double tableStep = 0.1;

    /** The base construction, then the small-signal figures and, with buildTables, all three tables. */
    BaseUnbypassedCathodePentodeStage(const PentodeTube& tube, const PentodeStageParameters& parameters,
                                      double sampleRate, bool buildTables);

    /** Rp in parallel with rp + (mu + 1) Rk (ohm). */
    double getOutputImpedance() const noexcept override { return plateOutputImpedance; }

    /** Walks the input from x by step until the loaded plate voltage stops changing exactly (or is not a number) or the
        input passes the plate supply; point keeps the solution at the final input. Returns the last input before the
        stop, truncated toward zero to an integer. */
    double findTableLimit(double x, PentodeOperatingPoint& point, double step) const noexcept;

    /** Solves the loaded stage from low to high in steps of step and installs tables B and A over those inputs, and
        table C from one step below the first input whose grid current exceeds 1e-18. A range giving fewer than two
        points leaves the tables unchanged. Allocates. */
    void buildTransferTables(double low, double high, double step);

    /** Copy n >= 2 points (x ascending at a uniform step) into a new screen-current table, replacing the old one;
        fewer than two points leave the table unchanged. Allocates. */
    void setTransferTableA(const double* xs, const double* ys, int n);
    /** As setTransferTableA for the plate-voltage table. */
    void setTransferTableB(const double* xs, const double* ys, int n);
    /** As setTransferTableA for the grid-current table, which it also marks present. */
    void setTransferTableC(const double* xs, const double* ys, int n);

    /** The screen-current table, or nullptr. */
    const TransferTable* getTransferTableA() const noexcept { return tableA.get(); }
    /** The plate-voltage table, or nullptr. */
    const TransferTable* getTransferTableB() const noexcept { return tableB.get(); }
    /** The grid-current table, or nullptr when not present. */
    const TransferTable* getTransferTableC() const noexcept { return tableC.get(); }

    /** The search point of the downward (0) or upward (1) limit walk. */
    const PentodeOperatingPoint& getSearchPoint(int index) const noexcept { return searchPoints[index]; }

protected:
    void prepareStage(bool buildTables);

private:
    static std::unique_ptr<TransferTable> makeTable(const double* xs, const double* ys, int n);

    std::unique_ptr<TransferTable> tableB;
    std::unique_ptr<TransferTable> tableC;
    std::unique_ptr<TransferTable> tableA;
    double plateOutputImpedance = 0.0;
};

/** The stage the push-pull power stages create: an unbypassed-cathode pentode stage with no behaviour of its own. */
class PushPullPentodeStage final : public BaseUnbypassedCathodePentodeStage
{
public:
    using BaseUnbypassedCathodePentodeStage::BaseUnbypassedCathodePentodeStage;
};

} // namespace Vantor
