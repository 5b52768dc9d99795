/*
 * Hands the running state of one filter cascade to another, so that the new one continues from the
 * old signal histories. carrySectionState pairs sections by order: it copies a state, joins two
 * first-order states into a second-order one or splits the reverse way, and may reorder
 * newSections meanwhile. keepMatchingCarriedState compares both cascades position by position,
 * rescales the state where the roots agree and resets the rest. It expects histories that are
 * already carried over, and the array in its reordered form.
 */
#include "dsp/SectionStateCarryOver.h"

#include <array>
#include <cmath>
#include <complex>
#include <utility>

namespace Vantor {

namespace {

constexpr int maxSections = 64;

// Index 1 holds the latest sample and index 2 the one before; index 0 is left as it was.
template <typename T>
void setHistory(std::vector<T>& history, T latest, T before) noexcept
{
    history[1] = latest;
    history[2] = before;
}

// Solves the signal between two first-order sections A = (b0 + b1 z^-1) / (1 + a1 z^-1) and
// B = (c0 + c1 z^-1) / (1 + d1 z^-1) from A's input history and B's output history. Returns false when the system is
// singular (B's zero on A's pole) or the result is not finite.
template <typename T>
bool splitHistory(const TBaseFilter<T>& a, const TBaseFilter<T>& b, T x1, T x2, T y1, T y2, T& w1, T& w2) noexcept
{
    const T b0 = a.digitalNumerator[0], b1 = a.digitalNumerator[1], a1 = a.digitalDenominator[1];
    const T c0 = b.digitalNumerator[0], c1 = b.digitalNumerator[1], d1 = b.digitalDenominator[1];
    const T divisor = c0 * a1 - c1;
    if (divisor == T(0))
        return false;
    // Two equations fix the two unknowns: w1 + a1 w2 = u for A, and c0 w1 + c1 w2 = y1 + d1 y2 for
    // B. With a1 = -0.5, c0 = c1 = 1, d1 = 0, u = 1 and y1 = 4, both w1 and w2 come out as 2.
    const T u = b0 * x1 + b1 * x2;
    w1 = (c1 * u - a1 * y1 - a1 * d1 * y2) / (c1 - a1 * c0);
    w2 = (c0 * u - y1 - d1 * y2) / divisor;
    return std::isfinite(w1) && std::isfinite(w2);
}

// The roots of c0 + c1 s + c2 s^2 (up to the given degree), ordered by modulus, and the polynomial's degree (its
// highest non-zero coefficient); -1 when it is 0 everywhere or not finite.
template <typename T>
int sectionRoots(const std::vector<T>& c, int maxDegree, std::array<std::complex<T>, 2>& roots) noexcept
{
    int degree = maxDegree;
    while (degree >= 0 && c[static_cast<std::size_t>(degree)] == T(0))
        --degree;
    for (int k = 0; k <= degree; ++k)
        if (!std::isfinite(c[static_cast<std::size_t>(k)]))
            return -1;
    if (degree == 1) {
        roots[0] = {-c[0] / c[1], T(0)};
    } else if (degree == 2) {
        const T b = c[1] / c[2], a = c[0] / c[2];
        // Taking the root in complex arithmetic turns a negative discriminant into a conjugate
        // pair instead of NaN.
        const std::complex<T> root = std::sqrt(std::complex<T>(b * b - T(4) * a, T(0)));
        roots[0] = (-b + root) / T(2);
        roots[1] = (-b - root) / T(2);
        // A fixed order lets rootsMatch compare by index. For 2 - 3s + s^2 the formula yields 2,
        // then 1, and the swap makes it 1, 2.
        if (std::abs(roots[1]) < std::abs(roots[0]))
            std::swap(roots[0], roots[1]);
    }
    return degree;
}

// Same degree and every root within the tolerance of its counterpart.
template <typename T>
bool rootsMatch(const std::vector<T>& a, const std::vector<T>& b, int maxDegree, T tolerance, int& degree) noexcept
{
    std::array<std::complex<T>, 2> ra{}, rb{};
    degree = sectionRoots(a, maxDegree, ra);
    if (degree < 0 || degree != sectionRoots(b, maxDegree, rb))
        return false;
    // Written as a negated "less than" so that a NaN distance counts as a mismatch. Two non-zero
    // constants have no roots and match.
    for (int k = 0; k < degree; ++k)
        if (!(std::abs(ra[k] - rb[k]) < tolerance))
            return false;
    return true;
}

} // namespace

template <typename T>
void keepMatchingCarriedState(TBaseFilter<T>* const* oldSections, int oldCount, TBaseFilter<T>* const* newSections,
                              int newCount, T rootTolerance) noexcept
{
    // Ratio of the signal between the new sections to the signal between the previous ones at the same place.
    T levelRatio = T(1);
    int j = 0;
    for (; j < newCount && j < oldCount; ++j) {
        TBaseFilter<T>& fresh = *newSections[j];
        const TBaseFilter<T>& old = *oldSections[j];
        if (fresh.order != old.order || fresh.order < 1)
            break;
        int numeratorDegree = 0, denominatorDegree = 0;
        if (!rootsMatch(fresh.analogDenominator, old.analogDenominator, fresh.order, rootTolerance,
                        denominatorDegree) ||
            !rootsMatch(fresh.analogNumerator, old.analogNumerator, fresh.order, rootTolerance, numeratorDegree))
            break;
        // Matching roots leave the two functions differing by the ratio of their leading coefficients.
        const auto lead = [](const TBaseFilter<T>& s, int nd, int dd) {
            return s.analogNumerator[static_cast<std::size_t>(nd)] / s.analogDenominator[static_cast<std::size_t>(dd)];
        };
        const T gainRatio =
            lead(fresh, numeratorDegree, denominatorDegree) / lead(old, numeratorDegree, denominatorDegree);
        if (!std::isfinite(gainRatio) || !std::isfinite(levelRatio * gainRatio))
            break;
        // A section's input is the output of the one before, so it scales with the gains so far,
        // and its output with its own gain as well. Gain ratios 2 and 3 scale the first section by
        // 1 and 2, the second by 2 and 6.
        for (T& x : fresh.inputHistory)
            x *= levelRatio;
        levelRatio *= gainRatio;
        for (T& y : fresh.outputHistory)
            y *= levelRatio;
    }
    // Everything from the first mismatch on starts from silence, even a later section that would
    // match, because the signal reaching it has changed.
    for (; j < newCount; ++j)
        newSections[j]->reset();
}

template <typename T>
void carrySectionState(TBaseFilter<T>* const* oldSections, int oldCount, TBaseFilter<T>** newSections,
                       int newCount) noexcept
{
    if (oldCount > maxSections || newCount > maxSections)
        return;
    // Every restart moves a first-order entry forward; the cap only guards the audio thread against a cycle.
    int restartsLeft = newCount * newCount + 4;
    std::array<bool, maxSections> usedOld{};
    std::array<bool, maxSections> usedNew{};

restart:
    // The pairing starts over after a reorder; states written in the earlier pass are overwritten
    // where sections pair again.
    usedOld.fill(false);
    usedNew.fill(false);
    for (int j = 0; j < newCount; ++j) {
        int i = 0;
        while (i < oldCount && usedOld[i])
            ++i;
        // No previous section is left, so this new one keeps the histories it came with.
        if (i == oldCount)
            continue;
        TBaseFilter<T>& fresh = *newSections[j];
        const TBaseFilter<T>& old = *oldSections[i];
        // The section may already have been filled as the second half of a split.
        if (usedNew[j])
            continue;

        if (fresh.order == old.order && fresh.order > 0) {
            fresh.copyState(old);
            usedOld[i] = usedNew[j] = true;
        } else if (fresh.order == 2 && old.order == 1) {
            int i2 = i + 1;
            while (i2 < oldCount && (oldSections[i2]->order != 1 || usedOld[i2]))
                ++i2;
            if (i2 < oldCount) {
                // Two first-order sections in series act as one: the input comes from the first,
                // the output from the second.
                setHistory(fresh.inputHistory, old.inputHistory[1], old.inputHistory[2]);
                setHistory(fresh.outputHistory, oldSections[i2]->outputHistory[1], oldSections[i2]->outputHistory[2]);
                usedOld[i] = usedOld[i2] = usedNew[j] = true;
                continue;
            }
            int u = i + 1;
            while (u < oldCount && (oldSections[u]->order != 2 || usedOld[u]))
                ++u;
            if (u == oldCount)
                continue;
            fresh.copyState(*oldSections[u]);
            usedOld[u] = usedNew[j] = true;
            // Moves a differing section forward to meet the waiting first-order state. Previous
            // orders 1, 2 against new orders 2, 1 become 1, 2 after the swap, and the restart
            // copies both directly.
            if (j < newCount - 1 && newSections[j + 1]->order != fresh.order && restartsLeft-- > 0) {
                std::swap(newSections[j], newSections[j + 1]);
                goto restart;
            }
        } else if (fresh.order == 1 && old.order == 2 && j + 1 < newCount) {
            int m = j + 1;
            while (m < newCount && (newSections[m]->order != 1 || usedNew[m]))
                ++m;
            if (m == newCount)
                continue;
            TBaseFilter<T>& second = *newSections[m];
            const T x1 = old.inputHistory[1], x2 = old.inputHistory[2];
            const T y1 = old.outputHistory[1], y2 = old.outputHistory[2];
            T w1 = T(0), w2 = T(0);
            if (splitHistory(fresh, second, x1, x2, y1, y2, w1, w2)) {
                setHistory(fresh.inputHistory, x1, x2);
                setHistory(fresh.outputHistory, w1, w2);
                setHistory(second.inputHistory, w1, w2);
                setHistory(second.outputHistory, y1, y2);
            } else {
                fresh.reset();
                second.reset();
            }
            usedNew[m] = usedNew[j] = usedOld[i] = true;
            // The two halves must be adjacent, since w1 and w2 are the signal between them. With
            // previous orders 2, 2, new orders 1, 2, 1 become 1, 1, 2, and the restart splits the
            // first and copies the second.
            if (m > j + 1 && restartsLeft-- > 0) {
                TBaseFilter<T>* moved = newSections[m];
                for (int k = m; k > j + 1; --k)
                    newSections[k] = newSections[k - 1];
                newSections[j + 1] = moved;
                goto restart;
            }
        }
    }
}

template void carrySectionState<float>(TBaseFilter<float>* const*, int, TBaseFilter<float>**, int) noexcept;
template void carrySectionState<double>(TBaseFilter<double>* const*, int, TBaseFilter<double>**, int) noexcept;
template void keepMatchingCarriedState<float>(TBaseFilter<float>* const*, int, TBaseFilter<float>* const*, int,
                                              float) noexcept;
template void keepMatchingCarriedState<double>(TBaseFilter<double>* const*, int, TBaseFilter<double>* const*, int,
                                               double) noexcept;

} // namespace Vantor
