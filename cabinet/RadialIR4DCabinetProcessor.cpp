/*
 * Blends the responses of a four-axis grid around the current position into one and lets an
 * IRCabinetProcessor play it. updatePosition turns pad position, z and w into neighbouring cells
 * and weights, publishes them as a Request and calls postRequest, which raises
 * requestedGeneration. buildPending, run by the worker or inline, takes the record, blends,
 * converts to the processing rate, hands response, pre-delay and gain to the cabinet together and
 * then stores the generation it served. The two counters tell whether the response is up to date.
 * A new handler travels through handlerMailbox and is applied at the start of processMono.
 */
#include "cabinet/RadialIR4DCabinetProcessor.h"

#include "cabinet/FFTConvolver.h"
#include "cabinet/ResampleImpulseResponse.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

namespace Vantor {

namespace {

constexpr float fullTurn = 6.2831855f;
// The distance delay is computed in samples at this reference rate and converted back, as the grid data expects.
constexpr float referenceRate = 44100.0f;
// The resampling buffer holds this many times the blend buffer, so every rate ratio below it converts in place.
constexpr int32_t resampleHeadroom = 16;
// Converted responses longer than this are refused by the resampler; such rates are not audio rates.
constexpr double longestConversion = double(1 << 28);

float limitUnit(float v) noexcept
{
    // Written as a negated comparison so that NaN also ends at 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

int32_t powerOfTwoAtOrAbove(int32_t n) noexcept
{
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

// The interval of a closed axis of n >= 2 points around v in 0..1; v = 1 falls in the last interval.
void closedAxis(int32_t n, float v, int32_t& lower, int32_t& upper, float& fraction) noexcept
{
    // With n = 5 and v = 0.3, t is 1, so the interval runs from point 1 to 2 and the fraction is
    // (0.3 - 0.25) / 0.25 = 0.2. At v = 1, t is 4, lower steps back to 3 and the fraction is 1. A
    // single point would divide by zero, hence n >= 2.
    const int32_t t = static_cast<int32_t>(static_cast<float>(n - 1) * v);
    lower = t >= n - 1 ? t - 1 : t;
    upper = lower + 1;
    const float s = 1.0f / static_cast<float>(n - 1);
    fraction = limitUnit((v - static_cast<float>(lower) * s) / s);
}

// The interval of the wrapping angle axis of n >= 1 points around the fraction of a turn v in 0..1.
void wrappedAxis(int32_t n, float v, int32_t& lower, int32_t& upper, float& fraction) noexcept
{
    // With n = 4 and v = 0.875, lower is 3, upper wraps to 0 and the fraction is 0.5, halfway from
    // the last angle back to the first. With n = 1 both ends are cell 0, and their two weights
    // still add up to 1.
    const int32_t t = static_cast<int32_t>(static_cast<float>(n) * v);
    lower = t >= n ? t - 1 : t;
    upper = lower == n - 1 ? 0 : lower + 1;
    const float s = 1.0f / static_cast<float>(n);
    fraction = limitUnit((v - static_cast<float>(lower) * s) / s);
}

} // namespace

RadialIR4DCabinetProcessor::IRHandler::IRHandler(int32_t circles, int32_t angles, int32_t distances, int32_t rotations,
                                                 int32_t samplesPerResponse, float rate)
    : numCircles(circles), numAngles(angles), numDistances(distances), numRotations(rotations),
      length(samplesPerResponse), sampleRate(rate)
{
    if (circles <= 0 || angles <= 0 || distances <= 0 || rotations <= 0)
        return;
    // Each factor fits 31 bits, so the product of two fits 62; the builder limits the grid long before this.
    const int64_t product = int64_t{circles} * angles * distances;
    constexpr int64_t mostCells = int64_t{1} << 28;
    if (product > mostCells || product * rotations > mostCells)
        return;
    numCells = product * rotations;
    // make_unique clears the array, so a cell nobody has set is null; isComplete relies on that.
    responses = std::make_unique<const float*[]>(static_cast<size_t>(numCells));
}

bool RadialIR4DCabinetProcessor::IRHandler::contains(int32_t circle, int32_t angle, int32_t distance,
                                                     int32_t rotation) const noexcept
{
    return numCells > 0 && circle >= 0 && circle < numCircles && angle >= 0 && angle < numAngles && distance >= 0 &&
           distance < numDistances && rotation >= 0 && rotation < numRotations;
}

// Rotation varies fastest and circle slowest. With 8 angles, 3 distances and 2 rotations, cell (1,
// 2, 1, 0) is ((1 * 8 + 2) * 3 + 1) * 2 + 0 = 62. The first operand is widened so that the whole
// sum is done in 64 bits.
int64_t RadialIR4DCabinetProcessor::IRHandler::cellIndex(int32_t circle, int32_t angle, int32_t distance,
                                                         int32_t rotation) const noexcept
{
    return ((int64_t{circle} * numAngles + angle) * numDistances + distance) * numRotations + rotation;
}

// Keeps the pointer and copies nothing, so the samples must outlive the handler and hold at least
// length values.
bool RadialIR4DCabinetProcessor::IRHandler::setResponse(const float* samples, int32_t circle, int32_t angle,
                                                        int32_t distance, int32_t rotation) noexcept
{
    if (!contains(circle, angle, distance, rotation))
        return false;
    // Circle 0 is the centre, where all angles meet. Filling each of its angles with the same
    // response keeps the sound there independent of the angle, which means nothing at radius 0.
    // The angle passed in must still be within range.
    if (circle == 0) {
        for (int32_t a = 0; a < numAngles; ++a)
            responses[static_cast<size_t>(cellIndex(0, a, distance, rotation))] = samples;
    } else {
        responses[static_cast<size_t>(cellIndex(circle, angle, distance, rotation))] = samples;
    }
    return true;
}

const float* RadialIR4DCabinetProcessor::IRHandler::getResponse(int32_t circle, int32_t angle, int32_t distance,
                                                                int32_t rotation) const noexcept
{
    if (!contains(circle, angle, distance, rotation))
        return nullptr;
    return responses[static_cast<size_t>(cellIndex(circle, angle, distance, rotation))];
}

// The three closed axes need two points because closedAxis divides by n - 1; the angle axis wraps
// and manages with one. The rate must be finite and positive because convert divides by it.
bool RadialIR4DCabinetProcessor::IRHandler::hasUsableShape() const noexcept
{
    return numCells > 0 && numCircles >= 2 && numAngles >= 1 && numDistances >= 2 && numRotations >= 2 && length >= 1 &&
           std::isfinite(sampleRate) && sampleRate > 0.0f;
}

// Walks the whole grid, so its cost grows with the number of cells; hasUsableShape is the
// constant-time part.
bool RadialIR4DCabinetProcessor::IRHandler::isComplete() const noexcept
{
    if (!hasUsableShape())
        return false;
    for (int64_t i = 0; i < numCells; ++i) {
        if (responses[static_cast<size_t>(i)] == nullptr)
            return false;
    }
    return true;
}

RadialIR4DCabinetProcessor::RadialIR4DCabinetProcessor(const IRHandler* handler, float sampleRate, float size,
                                                       float originX, float originY)
    : SpecializedAudioProcessor<float>(1, 1, sampleRate), padX(originX + size * 0.5f), padY(originY + size * 0.5f),
      padSize(size), padOriginX(originX), padOriginY(originY), handlerMailbox(handler), processingRate(sampleRate),
      cabinet(std::make_unique<IRCabinetProcessor<float, 1>>(sampleRate))
{
    assert(handler == nullptr || handler->isComplete());
    // The cabinet gets its owner mode and delay routine before the registration exists, because
    // from then on a build may reach it. The registration in turn must exist before
    // updatePosition, whose postRequest goes through it.
    cabinet->setOwnerBuildsResponses(true);
    cabinet->setPreDelayRoutine(&RadialIR4DCabinetProcessor::processDelayMixerSample);
    currentHandler = handler;
    currentUsable = handler != nullptr && handler->hasUsableShape();
    CabinetRebuildWorker::Client& client = *this;
    registration = std::make_unique<CabinetRebuildWorker::Registration>(client);
    updatePosition();
}

RadialIR4DCabinetProcessor::~RadialIR4DCabinetProcessor()
{
    // Before any member goes: a build running on the worker uses them all.
    registration.reset();
}

void RadialIR4DCabinetProcessor::updatePosition() noexcept
{
    // Maps the pad to -1..1 on both axes, with y turned over so that smaller pad values point up.
    // With origin 0 and size 200, the pad point (150, 50) becomes (0.5, 0.5).
    float x = ((padX - padOriginX) / padSize - 0.5f) * 2.0f;
    float y = ((padY - padOriginY) / padSize - 0.5f) * -2.0f;
    // A position that is no number stands at the centre rather than indexing outside the grid.
    if (!std::isfinite(x) || !std::isfinite(y))
        x = y = 0.0f;
    // A corner of the square pad lies about 1.41 from the centre and is drawn in to the outermost
    // circle.
    radius = std::min(std::sqrt(x * x + y * y), 1.0f);
    // atan2 answers from minus half a turn to plus half a turn. Negative angles move up by a full
    // turn, so a quarter turn below zero becomes the fraction 0.75.
    float angle = std::atan2(y, x);
    if (angle < 0.0f)
        angle += fullTurn;
    angleFraction = limitUnit(angle / fullTurn);

    Request request;
    request.handler = currentHandler;
    request.usable = currentUsable;
    request.radius = radius;
    request.z = limitUnit(z);
    request.w = limitUnit(w);
    request.settings = settings;

    if (currentUsable) {
        float fraction[4];
        closedAxis(currentHandler->numCircles, radius, lower[radiusAxis], upper[radiusAxis], fraction[radiusAxis]);
        wrappedAxis(currentHandler->numAngles, angleFraction, lower[angleAxis], upper[angleAxis], fraction[angleAxis]);
        closedAxis(currentHandler->numDistances, request.z, lower[distanceAxis], upper[distanceAxis],
                   fraction[distanceAxis]);
        closedAxis(currentHandler->numRotations, request.w, lower[rotationAxis], upper[rotationAxis],
                   fraction[rotationAxis]);
        // Each bit of corner picks the lower or upper end of one axis, bit 3 for axis 0 down to
        // bit 0 for axis 3; blend has to read the bits in the same order. Corner 5 (0101) takes
        // the upper end of axes 1 and 3, weighted (1 - f0) * f1 * (1 - f2) * f3. The weights add
        // up to 1, apart from rounding.
        for (int32_t corner = 0; corner < numCorners; ++corner) {
            float weight = 1.0f;
            for (int32_t axis = 0; axis < 4; ++axis) {
                const bool takesUpper = (corner >> (3 - axis) & 1) != 0;
                weight *= takesUpper ? fraction[axis] : 1.0f - fraction[axis];
            }
            weights[corner] = weight;
        }
    } else {
        // Nothing of such a grid is read; the indices and weights say so by pointing at its first cell only.
        std::fill(std::begin(lower), std::end(lower), 0);
        std::fill(std::begin(upper), std::end(upper), 1);
        std::fill(std::begin(weights), std::end(weights), 0.0f);
        weights[0] = 1.0f;
    }
    std::copy(std::begin(lower), std::end(lower), request.lower);
    std::copy(std::begin(upper), std::end(upper), request.upper);
    std::copy(std::begin(weights), std::end(weights), request.weights);
    // The record goes out before postRequest raises the generation. The other way round, a build
    // could take the old record and mark the new generation as served.
    requests.publish(request);
    postRequest();
}

void RadialIR4DCabinetProcessor::applyIRHandler(const IRHandler* handler) noexcept
{
    // Handing over the same pointer again does nothing, even if the handler's contents have
    // changed since.
    if (handler == currentHandler)
        return;
    assert(handler == nullptr || handler->isComplete());
    currentHandler = handler;
    currentUsable = handler != nullptr && handler->hasUsableShape();
    // Going back to the defaults first keeps the old handler's delay and gain laws from living on
    // under an unusable one.
    settings = RenderSettings{};
    if (currentUsable) {
        settings.distanceDelay = handler->distanceDelay;
        settings.zMin = handler->zMin;
        settings.zMax = handler->zMax;
        settings.rGainLaw = handler->rGainLaw;
        settings.zGainLaw = handler->zGainLaw;
        settings.wGainLaw = handler->wGainLaw;
        settings.baseLevel = handler->baseLevel;
    }
    updatePosition();
}

// Only leaves the pointer; the next processMono applies it, so nothing changes while no audio
// runs. The handler is not owned here and must stay alive as long as a build may read it.
void RadialIR4DCabinetProcessor::setIRHandler(const IRHandler* handler) noexcept
{
    handlerMailbox.publish(handler);
}

void RadialIR4DCabinetProcessor::setUserDelay(float ms) noexcept
{
    // Negative, NaN and infinite times all count as 0. Setting the value already held posts no
    // rebuild.
    const float limited = ms > 0.0f && std::isfinite(ms) ? ms : 0.0f;
    if (userDelayMs.exchange(limited, std::memory_order_relaxed) != limited)
        postRequest();
}

bool RadialIR4DCabinetProcessor::isResponseCurrent() const noexcept
{
    // The requested count is loaded first. If a newer request is made and served between the two
    // loads, the answer is false although the response is current; the reverse order could answer
    // true for a response already out of date.
    const uint64_t requested = requestedGeneration.load(std::memory_order_acquire);
    return publishedGeneration.load(std::memory_order_acquire) == requested;
}

bool RadialIR4DCabinetProcessor::runPendingRebuild()
{
    return registration->runPendingNow();
}

// Raises the count before anything runs, since buildPending returns at once when the counts match.
// In inline mode the build happens inside this call, on the caller's thread.
void RadialIR4DCabinetProcessor::postRequest() noexcept
{
    requestedGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (buildsInline.load(std::memory_order_relaxed)) {
        try {
            registration->runPendingNow();
            return;
        } catch (const std::exception&) {
            // Out of memory: the worker tries again; the old response keeps sounding meanwhile.
        }
    }
    registration->wake();
}

bool RadialIR4DCabinetProcessor::hasPendingRebuild() const noexcept
{
    return !isResponseCurrent();
}

// Requests that pile up are served by one build: with 4 published and 7 requested, it builds once
// and publishes 7. A request arriving during the build leaves the counts apart, so another build
// follows.
void RadialIR4DCabinetProcessor::buildPending()
{
    // The generation is read before the request record, so the record is at least as new as the generation that
    // is published below: isResponseCurrent never answers true for an older position.
    const uint64_t generation = requestedGeneration.load(std::memory_order_acquire);
    if (generation == publishedGeneration.load(std::memory_order_relaxed))
        return;
    requests.take(building);
    // Callers store these values before they raise the count with release order, and it was read
    // above with acquire order, so the relaxed loads see values at least as new as the request
    // being served.
    const float rate = processingRate.load(std::memory_order_relaxed);
    const int32_t blockSize = partitionBlockSize.load(std::memory_order_relaxed);
    const float userDelay = userDelayMs.load(std::memory_order_relaxed);

    // Only the building thread reads the cells; a handler with an empty cell sounds as the unit impulse.
    const bool usable = building.usable && building.handler->isComplete();
    Build build;
    if (usable) {
        blend(building);
        build = convert(building, rate);
    }
    // Reached with no samples for an unusable grid, a refused conversion or a failed resampling.
    // In the last two cases the handler's delay and gain laws below still apply to the unit
    // impulse.
    if (build.samples == nullptr) {
        build.samples = unitImpulse.data();
        build.length = unitImpulseLength;
    }

    const RenderSettings render = usable ? building.settings : RenderSettings{};
    float delayMs = userDelay;
    if (render.distanceDelay) {
        // z picks a distance between zMin and zMax: 0.1 to 0.5 with z = 0.5 gives 0.3. Dividing by
        // the speed of sound gives seconds, which pass through samples at the reference rate into
        // milliseconds; a negative distance adds no delay.
        const float distance = render.zMin + (render.zMax - render.zMin) * building.z;
        const float samples44 = std::max(distance / speedOfSoundMetresPerSecond * referenceRate, 0.0f);
        delayMs += std::max(samples44 * 1000.0f / referenceRate, 0.0f);
    }
    // Each law is the attenuation in dB at the far end of its axis, scaled by the position. With a
    // base level of 0 and a radius law of 6, radius 0.5 costs 3 dB, a gain of about 0.71.
    const float attenuationDb =
        render.rGainLaw * building.radius + render.zGainLaw * building.z + render.wGainLaw * building.w;
    build.preDelayMs = delayMs;
    build.inputGain = std::pow(10.0f, (render.baseLevel - attenuationDb) * 0.05f);

    cabinet->setImpulseResponse(build.samples, build.length, blockSize > 0 ? blockSize : unitImpulseLength,
                                build.preDelayMs, build.inputGain);
    lastBuild = build;
    // Stored last, so a matching count means the cabinet has already been given the response. If a
    // step above throws, the count stays behind and the request remains pending.
    publishedGeneration.store(generation, std::memory_order_release);
}

void RadialIR4DCabinetProcessor::blend(const Request& request)
{
    const IRHandler& handler = *request.handler;
    const int32_t length = handler.length;
    const int32_t wanted = powerOfTwoAtOrAbove(length);
    // bufferPowerOfTwo is set after both allocations, so a failed one is tried again by the next
    // build. A length of 1000 gives 1024 blend samples and 16384 for resampling.
    if (bufferPowerOfTwo < wanted) {
        blendBuffer.assign(static_cast<size_t>(wanted), 0.0f);
        resampleBuffer.assign(static_cast<size_t>(wanted) * resampleHeadroom, 0.0f);
        bufferPowerOfTwo = wanted;
    }
    float* mixed = blendBuffer.data();
    std::fill(mixed, mixed + length, 0.0f);
    for (int32_t corner = 0; corner < numCorners; ++corner) {
        const auto pick = [&](Axis axis, int32_t bit) {
            return (corner >> bit & 1) != 0 ? request.upper[axis] : request.lower[axis];
        };
        // buildPending has checked isComplete before calling this, so the pointer is not null for
        // the indices of the request.
        const float* response =
            handler.getResponse(pick(radiusAxis, 3), pick(angleAxis, 2), pick(distanceAxis, 1), pick(rotationAxis, 0));
        const float weight = request.weights[corner];
        for (int32_t i = 0; i < length; ++i)
            mixed[i] += weight * response[i];
    }
}

RadialIR4DCabinetProcessor::Build RadialIR4DCabinetProcessor::convert(const Request& request, float rate)
{
    const IRHandler& handler = *request.handler;
    Build build;
    // Equal rates need no second buffer: the build points straight into blendBuffer, which holds
    // until the next blend.
    if (rate == handler.sampleRate) {
        build.samples = blendBuffer.data();
        build.length = handler.length;
        return build;
    }
    const float ratio = rate / handler.sampleRate;
    const double converted = static_cast<double>(handler.length) * static_cast<double>(ratio);
    // Checked in double before the cast below, where too large a value would not fit an int32_t.
    // The negated comparisons also refuse NaN.
    if (!(converted >= 0.0) || !(converted < longestConversion))
        return build;
    // 1000 samples from 44100 to 48000 Hz give n = 1088 and a response of n + 1 = 1089 samples.
    // That extra sample is why a buffer of exactly n is already too small.
    const int32_t n = static_cast<int32_t>(static_cast<float>(handler.length) * ratio);
    if (static_cast<size_t>(n) >= resampleBuffer.size())
        resampleBuffer.assign(static_cast<size_t>(powerOfTwoAtOrAbove(n + 1)), 0.0f);
    float* output = resampleBuffer.data();
    if (!resampleImpulseResponse(blendBuffer.data(), handler.length, output, n + 1, handler.sampleRate, rate).wasOk())
        return build;
    // A response at a higher rate has more samples, so its sum, and with it the convolution gain,
    // grows by the ratio. Scaling by 44100 / 48000 = 0.91875 evens that out in the example above.
    const float level = handler.sampleRate / rate;
    for (int32_t i = 0; i <= n; ++i)
        output[i] *= level;
    build.samples = output;
    build.length = n + 1;
    return build;
}

// The line is fed even at mix 0, so it already holds recent input when the delay is switched on.
// The indices wrap by comparison, so size need not be a power of two. The delay is worked out from
// the time in milliseconds for each sample: 10 ms at 48000 Hz is 480 samples.
float RadialIR4DCabinetProcessor::processDelayMixerSample(DelayMixer<float>& mixer, float x) noexcept
{
    DelayLine<float>& line = mixer.delayLine;
    line.buffer[line.writeIndex] = x;
    line.readIndex = line.readIndex + 1 == line.size ? 0 : line.readIndex + 1;
    line.writeIndex = line.writeIndex + 1 == line.size ? 0 : line.writeIndex + 1;
    float d = mixer.delayTime * line.sampleRate * 0.001f;
    // The interpolated read needs the sample before its whole part inside the line.
    d = std::clamp(d, 0.0f, static_cast<float>(std::max(line.size - 2, 0)));
    const float mix = mixer.mix.load(std::memory_order_relaxed);
    return mix * line.readInterpolated(static_cast<double>(d)) + (1.0f - mix) * x;
}

void RadialIR4DCabinetProcessor::processMono(const float* input, float* output, int32_t numSamples) noexcept
{
    // Taken before the audio, so the new position is worked out on this thread. The block itself
    // plays whatever response is ready, which is the old one until a build has finished.
    const IRHandler* handedOver = nullptr;
    if (handlerMailbox.take(handedOver))
        applyIRHandler(handedOver);
    cabinet->processMonoFloat(input, output, numSamples);
}

void RadialIR4DCabinetProcessor::prepareSampleRate(float rate)
{
    // The rate is stored before the request is posted, so the build that serves it converts to the
    // new rate.
    cabinet->setSampleRate(rate);
    processingRate.store(rate, std::memory_order_relaxed);
    postRequest();
}

void RadialIR4DCabinetProcessor::prepareBlockSize(int32_t size)
{
    // A size of 0 or less is ignored and the last good one stays in force.
    if (size <= 0)
        return;
    // In owner mode this does not partition the response again; the build posted below does that
    // for the new size.
    cabinet->setBlockSize(size);
    partitionBlockSize.store(size, std::memory_order_relaxed);
    postRequest();
}

void RadialIR4DCabinetProcessor::resetState() noexcept
{
    // Clears sound history only: position, handler and generation counts stay, and no rebuild is
    // posted.
    cabinet->reset();
}

} // namespace Vantor
