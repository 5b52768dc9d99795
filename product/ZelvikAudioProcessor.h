#pragma once

#include "cabinet/ZelvikCabinetManager.h"
#include "core/PointersArray.h"
#include "product/ZelvikModule.h"
#include "product/chain/ZelvikSignalChain.h"

/** The product's signal chain with module instances in its ten slots: slots 0 to 3 stompboxes, 4 the amplifier,
    5 the cabinet (never an instance; the cabinet stage is built in), 6 to 9 effects. For stompboxes and the
    amplifier processor 0 serves the left or mono channel and processor 1 the right; for effects processor 0 runs
    in the mono post graph and processor 1 in both the mono-to-stereo and the stereo post graphs.

    A slot's placement follows its model's descriptor: the first occupied slot whose model runs oversampled pulls
    itself and every later stompbox into the oversampled section ahead of the amplifier (slot 4 when none does).

    The chain holds the instances without owning them; the slot controller owns them and keeps an instance that
    left its slot alive. Slot changes run on the message thread; see ZelvikSignalChain for how they stay safe while
    the audio thread runs the chain.
*/
class ZelvikAudioProcessor : public ZelvikSignalChain
{
public:
    /** The chain at sampleRate (Hz) with the cabinet library (not owned; the product passes the process-wide one
        and 44100). Allocates. */
    ZelvikAudioProcessor(ZelvikCabinetManager* cabinetManager, float sampleRate);

    ~ZelvikAudioProcessor() override;

    /** Stores the instance in the slot (null empties it), rebuilds the routing and, for slot 4, hands the current
        blended speaker load to the new amplifier's two processors. Message thread; allocates. */
    void setSlotInstance(int slot, ZelvikModule::Instance* instance);

    /** Empties the slot and rebuilds the routing. Message thread. */
    void clearSlotInstance(int slot);

    /** Moves the slot's instance to `to`, filling the nearest empty slot from `to` towards `from` (the instances
        between shift one place into it and `from` becomes empty; without an empty slot the instances between shift
        one place towards `from`), then rebuilds the routing. The slot controller makes the same move in its own
        table. Message thread. */
    void moveSlotInstance(int from, int to);

    /** The instance in the slot, null when empty or outside 0 to 9. Message thread. */
    ZelvikModule::Instance* getSlotInstance(int slot) const noexcept;

private:
    bool isOversampled(const ZelvikModule::Instance& instance) const;

    Vantor::PointersArray<ZelvikModule::Instance> slots{numSlots};
};
