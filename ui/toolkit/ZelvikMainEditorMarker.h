#pragma once

/** Marks the product's main editor, so that the toolkit finds it among a component's ancestors without depending on
    the editor library (which depends on the toolkit). The main editor derives from it; nothing else does. */
class ZelvikMainEditorMarker
{
public:
    virtual ~ZelvikMainEditorMarker() = default;

protected:
    ZelvikMainEditorMarker() = default;
};
