/*
 * Holds the single definition of the sender text that panels announce with.
 */
#include "product/ZelvikModulePanel.h"

const char* const ZelvikModulePanel::senderName = "ZelvikModuleEditor";
