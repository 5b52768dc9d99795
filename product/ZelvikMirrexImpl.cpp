/*
 * Connects the preset-sharing client to the product's programs, banks and folders. Downloaded
 * bytes enter through createProgramFromData, which checks them and wraps the JSON in a record;
 * importProgram and loadProgram later pass that record to readProgram, which writes it out as text
 * and reads it again as a Program of the current version. Imports save the bank file first and
 * change the loaded banks afterwards, so a failed save leaves memory as it was. The service
 * address is worked out afresh from the override file on each getServiceConfig call.
 */
#include "product/ZelvikMirrexImpl.h"

#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/PluginProperties.h"
#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "core/File.h"
#include "core/JSON.h"
#include "core/Variant.h"
#include "product/ZelvikAudioApplication.h"
#include "services/exchange/MirrexJsonNesting.h"
#include "services/exchange/juce/TessaryProgram.h"

#include <string_view>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this source file only.
const std::string productFolderPath = "Orvane/Mirelune/Oskevar";

namespace {

juce::File toJuceFile(const Vantor::File& file)
{
    // Decoded explicitly as UTF-8, since juce::String's plain char constructor is meant for ASCII
    // and would spoil a path with accented letters.
    return juce::File(juce::String::fromUTF8(file.getPath().toStdString().c_str()));
}

juce::File specialFolder(Vantor::File::SpecialLocationType type)
{
    const Vantor::File folder = Vantor::File::getSpecialLocation(type);
    return toJuceFile(folder.getChildFile(Vantor::String(productFolderPath)));
}

const nlohmann::json& jsonOf(const MirrexPluginInterface::ProgramInterface& program)
{
    // Every record that reaches this binding was made by createProgramFromData.
    return static_cast<const TessaryProgram&>(program).json;
}

std::optional<std::string> recordText(const MirrexPluginInterface::ProgramInterface& program)
{
    try {
        // The strict handler makes dump throw on text that is not valid UTF-8 instead of replacing
        // bytes. The empty result then makes programToString return nothing and readProgram report
        // an invalid format.
        return jsonOf(program).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (host.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (const char c : host)
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    return dots == 3;
}

juce::Result invalidEntityType()
{
    return juce::Result::fail("Invalid entity type");
}

juce::Result invalidBankName()
{
    return juce::Result::fail("Invalid bank name");
}

juce::Result nameClash(const std::string& presetName)
{
    return juce::Result::fail("A Preset named '" + juce::String::fromUTF8(presetName.c_str()) +
                              "' already exists in the destination Bank.\nPlease select another Bank and try again.");
}

const Vantor::File& banksFolder()
{
    return PluginProperties::getInstance().getProgramBanksFolder();
}

// Also the answer when no bank is current or an existing bank file cannot be read, so it does not
// always mean that a write failed.
juce::Result savingFailure()
{
    return juce::Result::fail("Error saving the Preset.\nPlease check your user permissions for the Bank folder:\n\n" +
                              juce::String::fromUTF8(banksFolder().getPath().toStdString().c_str()));
}

// The bank's file, or a null File when the name could reach another folder than the banks folder.
Vantor::File bankFile(const std::string& bankName)
{
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the view
    // would end after the backslash.
    if (bankName.empty() || bankName == "." || bankName == ".." ||
        bankName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return {};
    const Vantor::File file = banksFolder().getChildFile(Vantor::String(bankName + ".bank"));
    // A second check on the resolved path: whatever getChildFile made of the name, the file has to
    // lie directly in the banks folder.
    if (!(file.getParentDirectory() == banksFolder()))
        return {};
    return file;
}

// An empty path is how bankFile reports a refused name, so callers test this before using the
// file.
bool isNull(const Vantor::File& file)
{
    return file.getPath().isEmpty();
}

} // namespace

ZelvikMirrexImpl::ZelvikMirrexImpl(ZelvikAudioApplication& application, ServiceAddresses addresses)
    : application(application), addresses(std::move(addresses))
{}

ZelvikMirrexImpl::ZelvikMirrexImpl(ZelvikAudioApplication& application)
    : ZelvikMirrexImpl(application, ServiceAddresses())
{}

juce::File ZelvikMirrexImpl::getServiceFolder()
{
    return specialFolder(Vantor::File::SpecialLocationType::commonApplicationData);
}

juce::File ZelvikMirrexImpl::getOverrideFile()
{
    return specialFolder(Vantor::File::SpecialLocationType::userDocuments).getChildFile("mirrex_service_url.txt");
}

bool ZelvikMirrexImpl::isAcceptableOverride(const juce::String& address)
{
    const std::string text = address.toStdString();
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '?' || c == '#')
            return false;
    const bool secure = text.rfind("https://", 0) == 0;
    if (!secure && text.rfind("http://", 0) != 0)
        return false;
    const std::size_t authorityStart = secure ? 8 : 7;
    // Without a slash, find returns npos; the difference is still larger than the remaining text,
    // so substr takes everything up to the end.
    const std::string authority = text.substr(authorityStart, text.find('/', authorityStart) - authorityStart);
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host = authority;
    // The last colon starts a port only when no "]" follows it. "[::1]:80" splits into "[::1]" and
    // "80", while the colons of a bare "[::1]" stay part of the host.
    if (const std::size_t colon = host.rfind(':');
        colon != std::string::npos && host.find(']', colon) == std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        host.resize(colon);
    }
    if (host.empty())
        return false;
    return secure || isLoopbackHost(host);
}

MirrexServiceConfig ZelvikMirrexImpl::getServiceConfig() const
{
    const juce::String version =
        juce::String::fromUTF8(PluginProperties::getInstance().getVersionString(0).toStdString().c_str());
    const juce::File serviceFolder = getServiceFolder();

    juce::String baseUrl = addresses.production;
    const juce::File overrideFile = getOverrideFile();
    if (overrideFile.existsAsFile()) {
        juce::MemoryBlock bytes;
        // If the file cannot be opened, the block stays empty, and the empty address fails the
        // scheme test below. An existing but empty or unreadable file therefore selects the
        // development address, not production. Reading stops at the size limit, so the rest of a
        // longer file is ignored.
        if (juce::FileInputStream in(overrideFile); in.openedOk())
            in.readIntoMemoryBlock(bytes, maxOverrideFileBytes);
        const juce::String address = bytes.toString().trim();
        baseUrl = isAcceptableOverride(address) ? address : addresses.development;
        // The client appends each endpoint's path, which starts with "/".
        while (baseUrl.endsWithChar('/'))
            baseUrl = baseUrl.dropLastCharacters(1);
    }

    return MirrexServiceConfig("mirelune_oskevar", baseUrl, "Orvane Mirelune - Oskevar", version, version,
                               serviceFolder.getChildFile(".qv"), serviceFolder.getChildFile(".dbqv"),
                               serviceFolder.getChildFile("img_cache"));
}

std::string ZelvikMirrexImpl::getProgramName(const ProgramInterface& program) const
{
    return static_cast<const TessaryProgram&>(program).getName();
}

std::optional<juce::MemoryBlock> ZelvikMirrexImpl::programToString(const ProgramInterface& program) const
{
    const std::optional<std::string> text = recordText(program);
    if (!text)
        return std::nullopt;
    // The block holds just the bytes of the text, without a terminating NUL.
    return juce::MemoryBlock(text->data(), text->size());
}

std::shared_ptr<MirrexPluginInterface::ProgramInterface>
ZelvikMirrexImpl::createProgramFromData(const void* data, std::size_t size, std::string type) const
{
    // The size is checked before any byte is looked at. A null pointer with size 0 passes here,
    // becomes an empty view and is refused below, because empty text is not JSON.
    if (type != entityType || size > maxPresetBytes || (data == nullptr && size > 0))
        return nullptr;
    const std::string_view text(static_cast<const char*>(data), size);
    // The record is written out again with a recursive writer, so its depth is bounded like every answer.
    if (isJsonNestedDeeperThan(text, mirrexMaxJsonDepth))
        return nullptr;
    // The last two arguments turn off exceptions and comments, so malformed input comes back as a
    // discarded value, tested next.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, false);
    // A JSON null is accepted as a record here, but readProgram refuses it later because it
    // requires an object.
    if (value.is_discarded() || !(value.is_object() || value.is_null()))
        return nullptr;
    return std::make_shared<TessaryProgram>(std::move(value));
}

namespace {

// The record as a program of the product, brought to the current version.
juce::Result readProgram(const MirrexPluginInterface::ProgramInterface& record, ZelvikAudioApplication& application,
                         Vantor::Program& program)
{
    // Text is the bridge between the two JSON types, nlohmann's and Vantor's. `program` is
    // assigned only once the text has parsed to an object, so a failure leaves the caller's
    // program untouched.
    const std::optional<std::string> text = recordText(record);
    Vantor::Variant value;
    if (!text || Vantor::JSON::parse(Vantor::String(*text), value).failed() || !value.isObject())
        return juce::Result::fail("Failed to parse Preset: invalid format");
    program = Vantor::Program::fromVariant(value);
    if (Vantor::ProgramBackwardCompatibilityHandler* handler = application.getProgramBackwardCompatibilityHandler())
        handler->updateProgram(program);
    return juce::Result::ok();
}

} // namespace

juce::Result ZelvikMirrexImpl::importProgram(const ProgramInterface& record, std::string bankName,
                                             std::string presetName, std::string type)
{
    if (type != entityType)
        return invalidEntityType();
    const Vantor::File file = bankFile(bankName);
    if (isNull(file))
        return invalidBankName();

    // The current bank supplies the default program to start from and, for a new bank, the
    // application descriptor. It is needed even when the preset goes to another bank, so its
    // absence ends the import before anything changes.
    Vantor::ProgramBankAggregator& aggregator = application.getProgramBankAggregator();
    Vantor::ProgramBank* current = aggregator.getCurrentProgramBank();
    if (current == nullptr)
        return savingFailure();
    Vantor::Program program(current->getDefaultProgram());
    if (const juce::Result read = readProgram(record, application, program); read.failed())
        return read;

    Vantor::ProgramBackwardCompatibilityHandler* handler = application.getProgramBackwardCompatibilityHandler();
    Vantor::JSONProgramBankPersistenceManager persistence;
    const Vantor::String name(bankName);

    if (const int index = aggregator.indexOfProgramBank(name); index >= 0) {
        Vantor::ProgramBank& loaded = *aggregator.getProgramBank(index);
        // Merging happens on a copy; each failure return below leaves the loaded bank unchanged.
        Vantor::ProgramBank merged(loaded);
        if (file.exists()) {
            // A file that cannot be read as a bank is left as it is rather than rewritten from the loaded bank.
            if (persistence.load(file, merged, nullptr).failed())
                return savingFailure();
        } else if (handler != nullptr) {
            handler->updateProgramBank(merged);
        }
        merged.setCurrentProgramIndex(0);
        if (handler != nullptr)
            handler->updateProgramBank(merged);
        // Tested after the file was read into the copy, so a preset that is only in the file
        // counts as a clash too.
        if (merged.containsProgram(program.getName()))
            return nameClash(presetName);
        merged.addProgram(program, false);
        // The folder is created first, and the save is skipped when that fails. The loaded bank
        // gets the preset only after the save succeeded.
        if (banksFolder().createDirectory().failed() || persistence.save(file, merged).failed())
            return savingFailure();
        loaded.addProgram(program, true);
        return juce::Result::ok();
    }

    // A file without a loaded bank of its name holds presets this code has not read, so the import
    // is refused rather than overwriting it.
    if (file.exists())
        return nameClash(presetName);
    const Vantor::ProgramBank created(name, program, current->getApplicationDescriptor());
    if (banksFolder().createDirectory().failed() || persistence.save(file, created).failed())
        return savingFailure();
    // The temporary program is dropped only after the new file is saved, so a failed save does not
    // cost the user that program.
    if (const Vantor::Program* shown = current->getCurrentProgram(); shown != nullptr && shown->isTemporary())
        current->removeCurrentProgram();
    aggregator.addProgramBank(created, false);
    return juce::Result::ok();
}

// Applies the import's clash rules without changing anything. For a loaded bank it looks only at
// the programs in memory and does not read the bank's file, so importProgram can still report a
// clash or failure after this succeeds.
juce::Result ZelvikMirrexImpl::checkProgramImport(std::string bankName, std::string presetName, std::string type) const
{
    if (type != entityType)
        return invalidEntityType();
    const Vantor::File file = bankFile(bankName);
    if (isNull(file))
        return invalidBankName();
    const Vantor::ProgramBankAggregator& aggregator = application.getProgramBankAggregator();
    if (const int index = aggregator.indexOfProgramBank(Vantor::String(bankName)); index >= 0) {
        if (aggregator.getProgramBank(index)->containsProgram(Vantor::String(presetName)))
            return nameClash(presetName);
    } else if (file.exists()) {
        return nameClash(presetName);
    }
    return juce::Result::ok();
}

// The type is ignored, so the list is the same for every entity type.
juce::StringArray ZelvikMirrexImpl::getWritableBankNames(std::string) const
{
    juce::StringArray names;
    const Vantor::ProgramBankAggregator& aggregator = application.getProgramBankAggregator();
    for (int index = 0; index < aggregator.getNumProgramBanks(); ++index)
        if (const Vantor::ProgramBank* bank = aggregator.getProgramBank(index); bank != nullptr && !bank->isReadOnly())
            names.add(juce::String::fromUTF8(bank->getName().toStdString().c_str()));
    return names;
}

juce::Result ZelvikMirrexImpl::loadProgram(const ProgramInterface& record)
{
    Vantor::ProgramBank* current = application.getProgramBankAggregator().getCurrentProgramBank();
    // Without a current bank there is no default program to start from; the caller gets the same
    // message as for an unreadable record.
    if (current == nullptr)
        return juce::Result::fail("Failed to parse Preset: invalid format");
    Vantor::Program program(current->getDefaultProgram());
    if (const juce::Result read = readProgram(record, application, program); read.failed())
        return read;
    // Reached only with a record that was read and updated completely, so a bad preset leaves the
    // current sound alone. No bank file is written here.
    application.loadProgramValues(program);
    return juce::Result::ok();
}
