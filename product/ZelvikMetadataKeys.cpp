/*
 * Gives a program and the application's session store their starting metadata, one default per
 * key. The two functions are independent of each other: one fills a Program, the other an
 * AudioApplication, and neither keeps state of its own.
 */
#include "product/ZelvikMetadataKeys.h"

#include "app_framework/Program.h"
#include "app_framework/juce/AudioApplication.h"
#include "product/Slot.h"

void ZelvikMetadataKeys::addProgramDefaults(Vantor::Program& program)
{
    using Vantor::String;
    using Vantor::Variant;
    // The keys come from Slot::getName, not from constants such as stompbox1, so both spellings
    // have to stay equal. Raising Slot::count adds an entry here without a further change.
    for (int32_t slot = 0; slot < Zelvik::Slot::count; ++slot)
        program.addMetadata(String(Zelvik::Slot::getName(static_cast<Zelvik::Slot::Value>(slot))), Variant());
    for (const char* key : {cab1Model, cab2Model, cab1IRPath, cab2IRPath})
        program.addMetadata(String(key), Variant());
    for (const char* key : {cab1Type, cab2Type})
        program.addMetadata(String(key), Variant(cabTypeInternal));
    for (const char* key : {cabsLinkDistance, cabsLinkHPF, cabsLinkLPF})
        program.addMetadata(String(key), Variant(false));
    program.addMetadata(String(routing), Variant(routingMono));
    program.addMetadata(String(presetBpm), Variant(120.0));
    program.addMetadata(String(midiBindings), Variant());
}

void ZelvikMetadataKeys::addSessionDefaults(Vantor::juce_ext::AudioApplication& application)
{
    using Vantor::String;
    using Vantor::Variant;
    application.addSessionMetadata(String(inputLevel), Variant(0.5));
    application.addSessionMetadata(String(tunerSensitivity), Variant(0.5));
    application.addSessionMetadata(String(tunerMiniVisibility), Variant(false));
    application.addSessionMetadata(String(guiScalingFactor), Variant(0.75));
    // Void rather than routingMono, because a routing text here would mean a lock to it.
    application.addSessionMetadata(String(routingLocked), Variant());
    application.addSessionMetadata(String(activeView), Variant(activeViewAmp));
}
