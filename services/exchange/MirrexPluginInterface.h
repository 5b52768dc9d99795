#pragma once

/** The binding through which the preset-sharing service reaches the product it serves. For now it carries only its
    processor-side interface; the operations that serialise and load programs come with the service itself.
*/
class MirrexPluginInterface
{
public:
    /** What the service may ask of the plug-in processor. The product's processor implements it. */
    class PluginProcessorInterface
    {
    public:
        virtual ~PluginProcessorInterface() = default;
        /** Whether the processor takes part in uploads of its current program. Message thread. */
        virtual bool isProgramUploadEnabled() const = 0;
        /** Whether the processor takes part in uploads of whole bank folders. Message thread. */
        virtual bool isFolderUploadEnabled() const = 0;
        /** Told when the signed-in session of the service changed. Message thread. */
        virtual void serviceSessionChanged() = 0;
    };

    virtual ~MirrexPluginInterface() = default;
};
