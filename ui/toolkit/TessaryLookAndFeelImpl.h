#pragma once

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

/** The layer under the look-and-feels of the preset-sharing windows and of alerts; it draws exactly as
    ZelvikLookAndFeelImpl. Message thread; constructing allocates. */
class TessaryLookAndFeelImpl : public ZelvikLookAndFeelImpl
{};
