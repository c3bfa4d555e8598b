// The program's ends as seen from outside.
#include "tests/support/scenario.h"

TEST(ProgramEnd, WithoutArgumentsIsAUsageErrorWithoutErrorLog) {
    Scenario scenario;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 2) << toUtf8(result.output);
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}
