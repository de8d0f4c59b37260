/*
 * Passes a command line from a second running copy to the first through a directory in the file
 * system. One channel listens and takes texts, others send, and the directory's permissions decide
 * whether it is used at all.
 */
#include "instance_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace quorvue {
namespace {

// The process number keeps parallel runs apart. The directory is removed and not created, so
// listen() also has to work without one.
std::filesystem::path private_dir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("quorvue-channel-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

TEST(InstanceChannel, HandsTheCommandLineOverWithoutPassword) {
    const auto dir = private_dir("handover");
    InstanceChannel first(dir);
    ASSERT_TRUE(first.listen());
    // take() does not wait: it answers nothing until a text has come, and hands out each text
    // once.
    EXPECT_FALSE(first.take().has_value());

    InstanceChannel second(dir);
    EXPECT_TRUE(second.other_running());
    EXPECT_TRUE(second.send("/AP=DEMO /PW=secret /UN=ANN"));
    EXPECT_EQ(first.take(), "/AP=DEMO /UN=ANN");
    EXPECT_FALSE(first.take().has_value());

    InstanceChannel third(dir);
    EXPECT_FALSE(third.listen());  // only one listens
    std::filesystem::remove_all(dir);
}

TEST(InstanceChannel, RefusesADirectoryOthersCanEnter) {
    const auto dir = private_dir("open");
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    InstanceChannel channel(dir);
    // With mode 0755 others may enter, so listening, asking and sending are all refused.
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(channel.other_running());
    EXPECT_FALSE(channel.send("/AP=X"));
    std::filesystem::remove_all(dir);
}

TEST(InstanceChannel, TheHandedOverTextDropsPasswordsAndIsBounded) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"/AP=X /PW=pw", "/AP=X"},
        {"/pw=pw /AP=X", "/AP=X"},
        {"-PW /AP=X", "/AP=X"},
        {"/PWX=1 /AP=X", "/PWX=1 /AP=X"},
        {"  /AP=X   /UN=Y ", "/AP=X /UN=Y"},
    };
    // A switch counts as the password by its whole name: /PWX stays.
    for (const Case& c : cases) EXPECT_EQ(handover_text(c.line), c.text) << c.line;
    EXPECT_EQ(handover_text(std::string(400, 'a')).size(), kHandoverMax);
}

}  // namespace
}  // namespace quorvue
