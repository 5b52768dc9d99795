/*
 * Gives the cabinet panel tests a fixture with a working application, a cabinet library on disk
 * and a panel shown on the desktop. The library's files are generated into a temporary folder, so
 * a test can predict its entries. SetUp installs the archives only; build() has to run before a
 * helper touches the library, the application or the panel. Tests then drive the panel and read
 * the outcome back from the application's metadata, or turn a name into a library index and a menu
 * id.
 */
#pragma once

#include "assembly/ZelvikProductAssembly.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "core/File.h"
#include "product/ZelvikAudioApplication.h"
#include "testing/TempFolder.h"
#include "tools/cabinets/CabinetPackageGenerator.h"
#include "ui/panels/CabinetComponent.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/ZelvikImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace CabinetTesting {

namespace fs = std::filesystem;

/** The names of the three-entry test library. */
inline const std::vector<std::string>& threeEntries()
{
    static const std::vector<std::string> names{"C1 - M1", "C1 - M2", "C2 - M1"};
    return names;
}

// Opens in binary mode so that no byte is translated on the way to disk, and replaces a file that
// already exists. The parent folder must be there beforehand, as opening a stream does not create
// it.
inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/** A small package of the generator under `name`. */
inline std::vector<uint8_t> cabinetPackage(const std::string& name)
{
    Vantor::cabinets::PackageSettings settings;
    settings.name = name;
    settings.numCircles = 2;
    settings.numAngles = 2;
    settings.numDistances = 2;
    settings.numRotations = 2;
    settings.length = 64;
    return Vantor::cabinets::generatePackage(settings).archive;
}

/** A mono 16-bit 48 kHz impulse of 64 frames: a file the chain's convolvers accept. */
inline std::vector<uint8_t> impulseResponseWave()
{
    const uint32_t frames = 64;
    // 64 mono frames of 2 bytes make 128 data bytes, so the RIFF size below is 36 + 128 = 164: the
    // whole file of 172 bytes less its first 8.
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> bytes;
    const auto text = [&bytes](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    // WAVE fields are little-endian; shifting puts the low byte first whatever the byte order of
    // the host.
    const auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(48000 * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    // The first sample is 16384, half of full scale; the next seven are 2048 and the other 56 are
    // silent.
    u16(0x4000);
    for (uint32_t i = 1; i < frames; ++i)
        u16(static_cast<uint16_t>(i < 8 ? 0x0800 : 0));
    return bytes;
}

/** A real application whose chain (and so the panel) loads cabinets from a library of generated packages in a
    temporary folder, and a panel on it shown on the desktop at its design size. Message thread. */
class CabinetPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PanelTesting::installGeneratedArchives()); }

    void TearDown() override
    {
        // Undoes build() in reverse: the panel was made on the application, and the application's
        // processor was handed a bare pointer to the library, so the library has to go last.
        panel.reset();
        application.reset();
        library.reset();
    }

    /** Builds the library from `names` (plus an unreadable file when `withBrokenEntry`), the application and the
        panel; a fatal failure when a step fails. */
    void build(const std::vector<std::string>& names = threeEntries(), bool withBrokenEntry = false)
    {
        const fs::path folder = temp.path() / "Cabinets";
        fs::create_directories(folder);
        for (const std::string& name : names)
            writeBytes(folder / (name + ".zvc"), cabinetPackage(name));
        if (withBrokenEntry)
            writeBytes(folder / (std::string(brokenName) + ".zvc"), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
        library = std::make_unique<ZelvikCabinetManager>(Vantor::File(Vantor::String(folder.string())), Vantor::File());
        // An unreadable file still counts as an entry: three names plus the broken one give 4.
        ASSERT_EQ(library->getNumCabinets(), static_cast<int>(names.size()) + (withBrokenEntry ? 1 : 0));

        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        // Passes a pointer without ownership; the fixture's unique_ptr keeps the library alive.
        application->audioProcessor.setCabinetManager(library.get());
        panel = std::make_unique<CabinetComponent>(*application, "CabinetView");
        Vantor::juce_ext::testing::showOnDesktop(*panel);
    }

    float parameter(int index) const { return application->getParameters()[index]->getValue(); }
    void setParameter(int index, float value) { application->getParameters()[index]->setValueNotifyingHost(value); }

    Vantor::Variant metadata(const char* key) { return application->getMetadata(Vantor::String(key)); }
    bool setMetadata(const char* key, const Vantor::Variant& value)
    {
        return application->setMetadata(Vantor::String(key), value).wasOk();
    }
    static Vantor::Variant text(const std::string& value) { return Vantor::Variant(Vantor::String(value.c_str())); }
    std::string storedText(const char* key)
    {
        // Anything but a string reads as "<void>", which keeps a void value distinct from an empty
        // string and makes a failed comparison legible.
        const Vantor::Variant value = metadata(key);
        return value.isString() ? value.getString().toStdString() : std::string("<void>");
    }

    int indexOf(const std::string& name) const { return library->indexOfCabinet(Vantor::String(name.c_str())); }
    // Menu ids are library indices shifted by firstEntryId: index 2 gives 1002. The name must be
    // one the library holds.
    int idOf(const std::string& name) const { return CabinetComponent::firstEntryId + indexOf(name); }
    std::string entryName(int index) const { return library->getCabinetReferences()[index].name.toStdString(); }

    // Splits like the good names, so the entry gets a menu item whose disabled state can be
    // checked, under a cabinet of its own.
    static constexpr const char* brokenName = "C3 - M1";

    Vantor::testing::TempFolder temp;
    std::unique_ptr<ZelvikCabinetManager> library;
    std::unique_ptr<ZelvikAudioApplication> application;
    std::unique_ptr<CabinetComponent> panel;
};

} // namespace CabinetTesting
