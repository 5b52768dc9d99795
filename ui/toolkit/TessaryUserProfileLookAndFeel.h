#pragma once

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <memory>

/** The look-and-feel of the user-profile editor of the preset-sharing service. It is shared through a weak reference:
    whoever needs it holds the shared pointer, and a new instance is made when none is alive. It derives from the
    product's look-and-feel directly, not through the layer of the other service windows. Message thread. */
class TessaryUserProfileLookAndFeel : public ZelvikLookAndFeelImpl
{
public:
    /** The live instance, or a new one when none is alive. Message thread; allocates when it makes one. */
    static std::shared_ptr<TessaryUserProfileLookAndFeel> getShared();

private:
    TessaryUserProfileLookAndFeel() = default;
};
