/*
 * Answers the host's calls on the plug-in factory from a list of classes that is built when the
 * CLAP entry is opened. The host holds a pointer to a face, whose table leads to static functions;
 * those that need the factory get back to it through that face and read `entries_`. The list is
 * empty until `open()` has succeeded. Its descriptor pointers belong to the CLAP entry, so
 * `close()` empties it before shutting the entry down. Creating an instance goes from class id to
 * entry to a new Component, whose `query()` provides the pointer the host receives.
 */
#include "kit/vst3/Factory.h"

#include "kit/vst3/ClassId.h"
#include "kit/vst3/Component.h"
#include "kit/vst3/Module.h"
#include "kit/vst3/SubCategories.h"
#include "kit/vst3/Utf16.h"

#include <clap/entry.h>
#include <cstring>

namespace kit::vst3 {
namespace {

// CLAP lets a descriptor leave out texts such as vendor or url, so a null is turned into an empty
// text before it is copied.
const char* orEmpty(const char* text) noexcept {
    return text != nullptr ? text : "";
}

} // namespace

struct FactoryCalls {
    static Factory& of(void* face) noexcept { return *ownerOf<Factory>(face); }

    // One face serves all four interface ids, because each later factory interface only appends
    // calls to the one before: a host that asked for the first version simply never looks at the
    // end of the table. No reference is counted here.
    static v3_result V3_API query(void* face, const v3_tuid iid, void** object) {
        if (object == nullptr) {
            return invalidArgument;
        }
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_factory_iid) ||
            v3_tuid_match(iid, v3_plugin_factory_2_iid) || v3_tuid_match(iid, v3_plugin_factory_3_iid)) {
            *object = face;
            return resultOk;
        }
        *object = nullptr;
        // The out pointer has been nulled by now, so a host that ignores the result does not pick
        // up a stale pointer.
        return noInterface;
    }

    // The factory lives as long as the module: counting would change nothing.
    static std::uint32_t V3_API addRef(void*) { return 1; }
    static std::uint32_t V3_API release(void*) { return 1; }

    static v3_result V3_API getFactoryInfo(void* face, v3_factory_info* info) {
        const Factory& factory = of(face);
        if (info == nullptr) {
            return invalidArgument;
        }
        *info = v3_factory_info{};
        // The factory has no vendor of its own, so the first listed plug-in speaks for the module.
        // With no classes the texts stay zeroed and the call still succeeds.
        if (!factory.entries_.empty()) {
            const clap_plugin_descriptor& descriptor = *factory.entries_.front().descriptor;
            copyText(orEmpty(descriptor.vendor), info->vendor, sizeof info->vendor);
            copyText(orEmpty(descriptor.url), info->url, sizeof info->url);
        }
        info->flags = factoryFlagUnicode;
        return resultOk;
    }

    static std::int32_t V3_API countClasses(void* face) {
        return static_cast<std::int32_t>(of(face).entries_.size());
    }

    // The index counts `entries_`, not the CLAP factory's list. The info is written only after
    // both checks, so a bad index leaves the host's struct untouched.
    static v3_result V3_API getClassInfo(void* face, std::int32_t index, v3_class_info* info) {
        const Factory::Entry* entry = of(face).at(index);
        if (info == nullptr || entry == nullptr) {
            return invalidArgument;
        }
        *info = v3_class_info{};
        std::memcpy(info->class_id, entry->classId, sizeof(v3_tuid));
        info->cardinality = manyInstances;
        copyText(audioModuleClass, info->category, sizeof info->category);
        copyText(orEmpty(entry->descriptor->name), info->name, sizeof info->name);
        return resultOk;
    }

    static v3_result V3_API createInstance(void* face, const v3_tuid classId, const v3_tuid iid,
                                           void** object) {
        const Factory& factory = of(face);
        if (object == nullptr || classId == nullptr || iid == nullptr) {
            return invalidArgument;
        }
        *object = nullptr;
        const Factory::Entry* entry = factory.find(classId);
        if (entry == nullptr || factory.clapFactory_ == nullptr) {
            return noInterface;
        }
        // Building a Component may throw, and no exception may cross into the host, so a failure
        // becomes a result code while the out pointer is already null.
        Component* component = nullptr;
        try {
            component = new Component(*factory.clapFactory_, *entry->descriptor);
        } catch (...) {
            return static_cast<v3_result>(V3_NOMEM);
        }
        *object = component->query(iid);
        // The order matters: `query()` must take the host's reference before the creating one is
        // given up, or the count could reach zero with the pointer just handed out. When the
        // interface is refused, this release gives up the only reference taken here.
        component->release(); // the host's reference, if any, keeps it
        return *object != nullptr ? resultOk : noInterface;
    }

    static v3_result V3_API getClassInfo2(void* face, std::int32_t index, v3_class_info_2* info) {
        const Factory::Entry* entry = of(face).at(index);
        if (info == nullptr || entry == nullptr) {
            return invalidArgument;
        }
        *info = v3_class_info_2{};
        const clap_plugin_descriptor& descriptor = *entry->descriptor;
        std::memcpy(info->class_id, entry->classId, sizeof(v3_tuid));
        info->cardinality = manyInstances;
        copyText(audioModuleClass, info->category, sizeof info->category);
        copyText(orEmpty(descriptor.name), info->name, sizeof info->name);
        info->class_flags = 0;
        // The sub-categories are worked out from the CLAP feature list on each call; nothing is
        // stored in the entry for them.
        copyText(subCategories(descriptor.features), info->sub_categories, sizeof info->sub_categories);
        copyText(orEmpty(descriptor.vendor), info->vendor, sizeof info->vendor);
        copyText(orEmpty(descriptor.version), info->version, sizeof info->version);
        copyText(sdkVersionText, info->sdk_version, sizeof info->sdk_version);
        return resultOk;
    }

    static v3_result V3_API getClassInfoUtf16(void* face, std::int32_t index, v3_class_info_3* info) {
        const Factory::Entry* entry = of(face).at(index);
        if (info == nullptr || entry == nullptr) {
            return invalidArgument;
        }
        *info = v3_class_info_3{};
        const clap_plugin_descriptor& descriptor = *entry->descriptor;
        std::memcpy(info->class_id, entry->classId, sizeof(v3_tuid));
        info->cardinality = manyInstances;
        copyText(audioModuleClass, info->category, sizeof info->category);
        // The wide fields take their size in elements, not bytes: for 64 UTF-16 units `sizeof`
        // would say 128 and let the text run past the end. The category fields are still plain
        // chars and keep `sizeof`.
        toUtf16(orEmpty(descriptor.name), info->name, std::size(info->name));
        info->class_flags = 0;
        copyText(subCategories(descriptor.features), info->sub_categories, sizeof info->sub_categories);
        toUtf16(orEmpty(descriptor.vendor), info->vendor, std::size(info->vendor));
        toUtf16(orEmpty(descriptor.version), info->version, std::size(info->version));
        toUtf16(sdkVersionText, info->sdk_version, std::size(info->sdk_version));
        return resultOk;
    }

    // The context is accepted but not kept, since nothing in the factory uses it.
    static v3_result V3_API setHostContext(void*, v3_funknown**) { return resultOk; }
};

namespace {

// The order of the groups and of the functions in them is the binary interface that the host calls
// by position, so it must not change.
const v3_plugin_factory_cpp factoryTable{
    {FactoryCalls::query, FactoryCalls::addRef, FactoryCalls::release},
    {FactoryCalls::getFactoryInfo, FactoryCalls::countClasses, FactoryCalls::getClassInfo,
     FactoryCalls::createInstance},
    {FactoryCalls::getClassInfo2},
    {FactoryCalls::getClassInfoUtf16, FactoryCalls::setHostContext},
};

} // namespace

Factory& Factory::instance() noexcept {
    static Factory factory;
    // The header leaves the table null because it is defined here; each call stores the same
    // address, before the factory can be handed out.
    factory.face_.table = &factoryTable;
    return factory;
}

// An entry that starts but has no plug-in factory still counts as open, with zero classes. `open_`
// is set last, once the list is complete.
bool Factory::open() {
    if (open_) {
        return true;
    }
    const std::string path = modulePath();
    if (!clap_entry.init(path.c_str())) {
        return false;
    }
    clapFactory_ = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    // The module can be closed and opened again, so the list starts empty rather than growing
    // duplicates.
    entries_.clear();
    const std::uint32_t count = clapFactory_ != nullptr ? clapFactory_->get_plugin_count(clapFactory_) : 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        const clap_plugin_descriptor* descriptor = clapFactory_->get_plugin_descriptor(clapFactory_, index);
        // A class id cannot be made without a CLAP id. Skipping shifts later indices: if the
        // second of three plug-ins has no id, the third becomes class 1.
        if (descriptor == nullptr || descriptor->id == nullptr) {
            continue;
        }
        Entry entry;
        entry.descriptor = descriptor;
        toTuid(nameUuid(descriptor->id), entry.classId);
        entries_.push_back(entry);
    }
    open_ = true;
    return true;
}

void Factory::close() noexcept {
    // Live components still run code behind the CLAP entry, so it stays open while there are some.
    // A second close does nothing, which keeps `init` and `deinit` paired.
    if (!open_ || Component::count() > 0) {
        return;
    }
    entries_.clear();
    clapFactory_ = nullptr;
    open_ = false;
    clap_entry.deinit();
}

void* Factory::acquire() noexcept {
    return &face_;
}

const Factory::Entry* Factory::find(const v3_tuid classId) const noexcept {
    for (const Entry& entry : entries_) {
        if (v3_tuid_match(entry.classId, classId)) {
            return &entry;
        }
    }
    return nullptr;
}

const Factory::Entry* Factory::at(std::int32_t index) const noexcept {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    return index >= 0 && static_cast<std::size_t>(index) < entries_.size()
               ? &entries_[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace kit::vst3
