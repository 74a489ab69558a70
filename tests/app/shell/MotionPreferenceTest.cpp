#include "app/shell/MotionPreference.h"

#include "base/PrivateFile.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const char* text)
{
    fs::create_directories(file.parent_path());
    PrivateFile::write(QByteArray(text), file);
}

} // namespace

// The owner may turn animations off while the program runs: the next question hears of it.
TEST(MotionPreference, AChangeOfTheToolkitSettingHoldsFromTheNextQuestion)
{
    const fs::path config = test::freshFolder("motion");
    const MotionPreference motion{config, QDBusConnection(QStringLiteral("no bus"))};
    EXPECT_FALSE(motion.reduced());

    write(config / "gtk-3.0" / "settings.ini", "[Settings]\ngtk-enable-animations=false\n");
    EXPECT_TRUE(motion.reduced());
    // The newer toolkit's file is read first.
    write(config / "gtk-4.0" / "settings.ini", "[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations = 1\n");
    EXPECT_FALSE(motion.reduced());
    fs::remove(config / "gtk-4.0" / "settings.ini");
    EXPECT_TRUE(motion.reduced());
    write(config / "gtk-3.0" / "settings.ini", "[Settings]\ngtk-enable-animations=true\n");
    EXPECT_FALSE(motion.reduced());
}

TEST(MotionPreference, OnlyTheSettingsGroupCounts)
{
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"[Settings]\ngtk-enable-animations=FALSE\n", true},
        {"[Settings]\ngtk-enable-animations=0", true},
        {"[Other]\ngtk-enable-animations=false\n", std::nullopt},
        {"gtk-enable-animations=false\n", std::nullopt},
        {"[Settings]\ngtk-enable-animations=maybe\n", std::nullopt},
        {"[Settings]\ngtk-enable-animations-x=false\n", std::nullopt},
    };
    for (const auto& [ini, reduced] : cases)
        EXPECT_EQ(MotionPreference::reducedIn(ini), reduced) << ini;
}
