#pragma once

#include "app_framework/AudioApplicationDescriptor.h"
#include "core/File.h"
#include "core/Singleton.h"
#include "core/Uncopyable.h"

/** The product's descriptor and the place its user folders and file extensions come from.

    One constant instance per process, made on first use from any thread (getInstance). The folders are built once
    each, on their first call, from the user's documents folder or the common application-data folder (see
    File::getSpecialLocation; the MIRELUNE_HOME environment variable redirects both) and kept until process exit;
    nothing here creates a folder or a file. When the special folder cannot be determined the accessor gives a File
    that names nothing, never a path relative to the working folder.
*/
class PluginProperties final : public Vantor::AudioApplicationDescriptor,
                               public Vantor::Singleton<const PluginProperties>,
                               private Vantor::Uncopyable
{
public:
    ~PluginProperties() override = default;

    /** Documents folder + "/Orvane/Mirelune/Oskevar/Banks", whatever folder was set with setProgramBanksFolder. */
    const Vantor::File& getProgramBanksFolder() const override;
    /** Documents folder + "/Orvane/Mirelune/Oskevar/Manual/Orvane Mirelune - Oskevar - User Manual.pdf". */
    const Vantor::File& getManualFile() const;
    /** Common application-data folder + "/Orvane/Mirelune/Oskevar/Resources". */
    const Vantor::File& getResourcesFolder() const;
    /** Common application-data folder + "/Orvane/Mirelune/Oskevar/Resources/Cabinet". */
    const Vantor::File& getCabinetFolder() const;
    /** Documents folder + "/Orvane/Mirelune/Oskevar/GlobalMidiBindings.zvmb". */
    const Vantor::File& getGlobalMidiBindingsFile() const;
    /** "zvc", without a dot; a new String each call. */
    Vantor::String getCabinetFileExtension() const;
    /** "zvl": the companion file the cabinet library expects beside each cabinet file. */
    Vantor::String getCabinetListFileExtension() const;
    /** "rsc". */
    Vantor::String getResourceFileExtension() const;
    /** "zvmb". */
    Vantor::String getMidiBindingsFileExtension() const;

private:
    friend class Vantor::Singleton<const PluginProperties>;
    PluginProperties();
};
