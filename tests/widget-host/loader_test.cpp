/*
 * Loads extension modules in the test's own process and checks the widgets they declare, the
 * classes they publish and the errors for modules that cannot start. The runtime and the system
 * version are shared by the whole process, so what one step sets is seen by the next.
 */
#include <gtest/gtest.h>

#include "WidgetExtension.h"
#include "foundation/Runtime.h"
#include "test_extensions.h"
#include "widgets/SystemVersion.h"

namespace {

using widgethosttest::kExtensions;

TEST(Loader, StartsTheTestExtensionAndReadsItsBundle) {
  auto extension = hostcore::loadWidgetExtension(kExtensions / "TestWidgets.so");
  ASSERT_TRUE(extension.ok()) << extension.error().message;
  auto widgets = extension->widgets();
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0].kind(), "Slots");
  EXPECT_EQ(widgets[0].definition().intentClassName(), "SlotsIntent");
  EXPECT_EQ(widgets[1].kind(), "Counter");
  EXPECT_FALSE(widgets[1].definition().intentClassName().has_value());
  EXPECT_EQ(extension->bundle.resources->name(), "TestWidgets");
  // The entry published the module's classes to the one runtime the host shares.
  EXPECT_EQ(*foundation::Runtime::shared().send("TestGreeter", "greetingFor:", {foundation::Value("host")}).asString(),
            "hello host");

  // The body is evaluated for the version set at the time.
  ASSERT_TRUE(widgets::setSystemVersion(16).ok());
  // widgets() is called again after each version change, since the list fetched earlier was built
  // for the version in force then.
  EXPECT_EQ(extension->widgets()[0].families().size(), 2u);
  EXPECT_FALSE(extension->widgets()[1].marginsDisabled());
  ASSERT_TRUE(widgets::setSystemVersion(17).ok());
  EXPECT_EQ(extension->widgets()[0].families().size(), 3u);
  EXPECT_TRUE(extension->widgets()[1].marginsDisabled());

  auto found = hostcore::findWidget(*extension, "Counter");
  EXPECT_TRUE(found.ok());
  // The error lists the kinds that do exist, in bundle order, to help with a mistyped name.
  auto missing = hostcore::findWidget(*extension, "Clock");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("Slots, Counter"), std::string::npos) << missing.error().message;
}

// Each case fails at a different point: no module at the path, no entry point, or no resource
// bundle. The last one shows that a bundle's path is not accepted in place of its module.
TEST(Loader, ModulesThatCannotStartSayWhy) {
  struct Case {
    std::filesystem::path module;
    const char* says;
  };
  for (const Case& c : {Case{kExtensions / "Missing.so", "no extension module"},
                        Case{kExtensions / "NotAnExtension.so", "is not an extension"},
                        Case{kExtensions / "Bundleless.so", "Bundleless.bundle"},
                        Case{kExtensions / "TestWidgets.bundle", "no extension module"}}) {
    auto extension = hostcore::loadWidgetExtension(c.module);
    ASSERT_FALSE(extension.ok()) << c.module;
    EXPECT_NE(extension.error().message.find(c.says), std::string::npos) << extension.error().message;
  }
}

}  // namespace
