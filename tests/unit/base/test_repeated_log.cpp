// Messages that would come every frame are written once and counted; every test starts with none.
#include <gtest/gtest.h>

#include <string>

#include "base/RepeatedLog.h"
#include "support/StdoutCapture.h"

namespace {

// Each test sees a message for the first time, whatever the tests before it wrote.
class ForgetRepeatedMessages : public ::testing::EmptyTestEventListener {
    // Listener events cover the whole test program, so tests in other files linked with this one
    // get the reset too.
    void OnTestStart(const ::testing::TestInfo&) override { RepeatedLog::reset(); }
};

// The initialiser runs before main starts the tests, and the listener list takes ownership of the
// object, so nothing here deletes it.
const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetRepeatedMessages);
    return true;
}();

TEST(RepeatedLog, WritesOnceAndCountsTheRest) {
    CoutCapture log;
    EXPECT_TRUE(RepeatedLog::write("OUT OF RANGE 2\n(sampled at the end of its path)"));
    EXPECT_FALSE(RepeatedLog::write("OUT OF RANGE 2\n(sampled at the end of its path)"));
    EXPECT_TRUE(RepeatedLog::write("Error: Uniform variable 'glow' not found!"));
    for (int i = 0; i < 69; ++i)
        RepeatedLog::write("OUT OF RANGE 2\n(sampled at the end of its path)");
    EXPECT_EQ(log.text(), "OUT OF RANGE 2\n(sampled at the end of its path)\n"
                          "Error: Uniform variable 'glow' not found!\n");
    // One repeat above and 69 in the loop make 70. Only the first line of a message is listed, and
    // the one written just once is left out.
    EXPECT_EQ(RepeatedLog::summary(), "Messages written once and then counted:\n"
                                      "  70 more times: OUT OF RANGE 2\n");
    RepeatedLog::reset();
    EXPECT_EQ(RepeatedLog::summary(), "");
    EXPECT_TRUE(RepeatedLog::write("Error: Uniform variable 'glow' not found!"));
}

TEST(RepeatedLog, ManyDifferentMessagesAreBoundedAndCounted) {
    CoutCapture log;
    for (int i = 0; i < 5000; ++i)
        RepeatedLog::write("VBODynamic::setVertex(" + std::to_string(i) + ") overflow!");
    // The first 1000 messages, at most 37 characters each with the newline, come to 36890; all
    // 5000 would go far beyond the limit.
    EXPECT_LT(log.text().size(), 40000u);
    EXPECT_NE(RepeatedLog::summary().find("  4000 times: further messages of this kind, not shown\n"),
              std::string::npos);
}

} // namespace
