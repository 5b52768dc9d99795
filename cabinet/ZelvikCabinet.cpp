#include "cabinet/ZelvikCabinet.h"

const ZelvikCabinet::SpeakerLoad ZelvikCabinet::defaultSpeakerLoad = {0.0,    4.0,   0.001, 0.001, 0.001, 14382.0,
                                                                      0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

ZelvikCabinet::ZelvikCabinet(const SpeakerLoad& load)
    : speakerLoad(load), irHandler(std::make_unique<Vantor::Azimut4::IRHandler>())
{}

ZelvikCabinet* ZelvikCabinet::getTransparentCabinet()
{
    static ZelvikCabinet transparent(defaultSpeakerLoad);
    return &transparent;
}
