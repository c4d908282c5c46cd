/*
 * Checks that a file which is no module is refused with a reason, and that a real one lists its
 * plug-in. Both tests start from Module::load; the second goes on to Instance::create, which must
 * answer an unknown id with an error.
 */
#include "tools/host/Module.h"

#include "tests/host/ModulePath.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"

#include <gtest/gtest.h>
#include <string>

namespace testhost {
namespace {

TEST(Module, SaysWhyAFileIsNoModule) {
    TempFolder folder;
    const std::string text = folder.file("notes.clap");
    const std::string words = "not a library";
    ASSERT_TRUE(
        writeBytes(pathFromUtf8(text), {reinterpret_cast<const std::uint8_t*>(words.data()), words.size()}));

    struct Row {
        std::string path;
        std::string message; ///< the start of the error text
    };
    // The folder exists, yet is reported like a missing file; the text file is found and fails
    // only at loading.
    const Row rows[]{
        {folder.file("missing.clap"), "cannot find the module "},
        {pathToUtf8(folder.path()), "cannot find the module "},
        {text, "cannot load "},
        {moduleBesideTests("no-entry.clap"), ""},
    };
    for (const Row& row : rows) {
        auto module = Module::load(row.path);
        ASSERT_FALSE(module) << row.path;
        // An empty message marks the row checked by its ending. For the others, rfind from
        // position 0 is a prefix test.
        if (!row.message.empty()) {
            EXPECT_EQ(module.error().rfind(row.message, 0), 0u) << module.error();
        } else {
            EXPECT_TRUE(module.error().ends_with(" has no clap_entry")) << module.error();
        }
    }
}

TEST(Module, ListsTheFixtureAndRefusesUnknownIds) {
    auto module = Module::load(moduleBesideTests("zentu-fixture.clap"));
    ASSERT_TRUE(module) << module.error();
    const auto descriptors = (*module)->descriptors();
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_STREQ(descriptors[0]->id, "com.zentu.fixture");
    // This compares pointers: find must return the very descriptor that the list holds.
    EXPECT_EQ((*module)->find("com.zentu.fixture"), descriptors[0]);

    Host host;
    auto missing = Instance::create(**module, host, "com.zentu.nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no plug-in with the id com.zentu.nothing");
}

} // namespace
} // namespace testhost
