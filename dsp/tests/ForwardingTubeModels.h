/*
 * Passes each call on a plate or grid current model to a wrapped model, with the arguments in the
 * same order and the result unchanged. The wrappers do no arithmetic and hold nothing but a
 * reference. A test builds the real model first, wraps it and hands the wrapper to the code under
 * test, so a difference in results comes from how the caller reaches the law, not from the law.
 */
#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <span>

namespace Vantor::testing {

// A tube law behind a class the solvers and stages do not recognise, so they must call it through its interface:
// tests compare that path with the inline one.
class ForwardingPlate final : public TriodePlateCurrentModel
{
public:
    explicit ForwardingPlate(const TriodePlateCurrentModel& m) : model(m) {}
    std::span<const double> getParameters() const noexcept override { return model.getParameters(); }
    double getCurrent(double vg, double vk, double vp) const noexcept override { return model.getCurrent(vg, vk, vp); }
    double getDerivativeVp(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVp(g, k, p);
    }
    double getDerivativeVg(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVg(g, k, p);
    }
    double getDerivativeVk(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVk(g, k, p);
    }
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& i, double& dg, double& dk,
                                  double& dp) const noexcept override
    {
        // Forwarded as one call, not pieced together from the separate getters, so the wrapped
        // model's own joint evaluation runs.
        model.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
    // A reference, not a copy: the wrapped model must outlive this object.
    const TriodePlateCurrentModel& model;
};

class ForwardingGrid final : public TriodeGridCurrentModel
{
public:
    explicit ForwardingGrid(const TriodeGridCurrentModel& m) : model(m) {}
    std::span<const double> getParameters() const noexcept override { return model.getParameters(); }
    double getCurrent(double vg, double vk, double vp) const noexcept override { return model.getCurrent(vg, vk, vp); }
    double getDerivativeVp(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVp(g, k, p);
    }
    double getDerivativeVg(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVg(g, k, p);
    }
    double getDerivativeVk(double g, double k, double p) const noexcept override
    {
        return model.getDerivativeVk(g, k, p);
    }
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& i, double& dg, double& dk,
                                  double& dp) const noexcept override
    {
        model.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
    double solveGridVoltage(double& voltage, double vk, double r, double g) const noexcept override
    {
        // The voltage goes through by reference, so whatever the wrapped solver writes to it lands
        // in the caller's variable.
        return model.solveGridVoltage(voltage, vk, r, g);
    }
    // As in ForwardingPlate, the wrapped model must outlive this object.
    const TriodeGridCurrentModel& model;
};

} // namespace Vantor::testing
