#include "cabinet/ZelvikCabinetManager.h"

ZelvikCabinetManager& ZelvikCabinetManager::getInstance()
{
    static ZelvikCabinetManager library;
    return library;
}

bool ZelvikCabinetManager::hasCabinet(const Vantor::String&) const
{
    return false;
}

int ZelvikCabinetManager::indexOfCabinet(const Vantor::String&) const
{
    return -1;
}

Vantor::Result ZelvikCabinetManager::loadCabinet(int index)
{
    return Vantor::Result::failure(Vantor::String("No cabinet at index ") + Vantor::String(index, "%i"));
}

ZelvikCabinet* ZelvikCabinetManager::getCabinet(int)
{
    return getTransparentCabinet();
}
