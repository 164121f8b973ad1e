// Shared set-up of the planning tests: empty plan records and the planning
// settings of a plain -FP run.
#pragma once

#include "frontends/planning/plan_records.h"
#include "tests/frontends/frontend_fixture.h"

namespace zeb::testing_support {

struct PlanningTest : FrontendTest {
    void SetUp() override {
        FrontendTest::SetUp();
        resetPlanRecords();
        FRONTEND_MODE = 7;
        PLANNING_MODE = 4;
        planLength = -1;
        minActionsPerTime = maxActionsPerTime = 0;
        maxInt = -1;
    }
    void TearDown() override {
        FrontendTest::TearDown();
        FRONTEND_MODE = PLANNING_MODE = 0;
        planLength = -1;
        minActionsPerTime = maxActionsPerTime = 0;
    }
};

}  // namespace zeb::testing_support
