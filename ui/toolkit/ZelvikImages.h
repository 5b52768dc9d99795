#pragma once

#include "product/Model.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/** Images and drawables by name: the user interface's lookups of the pictures in the resource archives, of the
    images compiled into the program, and one shared scale transform. Message thread (the lookups also allocate and,
    on first use of an archive or entry, read the file system).
*/

/** The picture `fileName` from the resource archive of `model` (named by its display name); a null image when the
    model is outside 0 to 10, or the archive or the entry is missing. */
juce::Image getModelImage(const juce::String& fileName, Zelvik::Model::Value model);

/** The picture `fileName` from the shared archive "Commons"; a null image when missing. */
juce::Image getCommonsImage(const juce::String& fileName);

/** The drawable of the compiled-in image whose file name is `fileName` ("OrvaneLogo.png"), made on the first request
    and kept until exit, so every call returns the same pointer; null for a name with no compiled-in image (nothing
    is kept then) or for data that does not decode (that null is kept). */
juce::Drawable* getLogoDrawable(const std::string& fileName);

/** The bytes of the compiled-in resource `resourceName` ("OrvaneLogo_png") with their number in `dataSizeInBytes`;
    null with a size of 0 for a null, empty or unknown name. Any thread; no allocation. */
const char* getNamedResource(const char* resourceName, int& dataSizeInBytes);

/** A scale by one half, for controls whose film strips are drawn at twice their shown size. */
const juce::AffineTransform& getHalfScaleTransform();
