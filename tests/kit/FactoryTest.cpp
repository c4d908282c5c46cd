/*
 * Runs createPlugin against a test host: an id that is not exactly the descriptor's gives null,
 * the right id gives a record that can be initialised and destroyed, and an exception from the
 * creation function comes out as null.
 */
#include "TestProduct.h"

#include <gtest/gtest.h>
#include <new>

namespace kit::testing {
namespace {

Plugin* createTestProduct(const clap_host* host) {
    return new TestProduct(host, PluginKind::Instrument);
}

TEST(Factory, CreatesItsOwnIdOnlyAndLetsNoFailureOut) {
    TestHost host;
    const ProductInfo info{.descriptor = &testDescriptor, .create = createTestProduct};
    // A comparison that ignored case, or accepted a shortened or space-padded id, would let one of
    // these through.
    for (const char* id : {"com.zentu.test-fx", "COM.ZENTU.TEST", "com.zentu.tes", "com.zentu.test ", ""}) {
        EXPECT_EQ(createPlugin(info, host.get(), id), nullptr) << "'" << id << "'";
    }
    EXPECT_EQ(createPlugin(info, host.get(), nullptr), nullptr);

    const clap_plugin* record = createPlugin(info, host.get(), "com.zentu.test");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->desc, &testDescriptor);
    EXPECT_EQ(Plugin::from(record)->kind(), PluginKind::Instrument);
    EXPECT_TRUE(record->init(record));
    // createTestProduct made the plug-in with new and nothing else here owns it, so this call ends
    // its life.
    record->destroy(record);

    const ProductInfo throwing{.descriptor = &testDescriptor,
                               .create = [](const clap_host*) -> Plugin* { throw std::bad_alloc(); }};
    EXPECT_EQ(createPlugin(throwing, host.get(), "com.zentu.test"), nullptr);
}

} // namespace
} // namespace kit::testing
