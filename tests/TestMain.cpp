// Test entry: an exception that reaches the error box is recorded instead of
// opening a box that nobody would close, and a test that leaves one behind
// unexpectedly fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "Application.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {
bool gLeftErrors = false;

class ErrorBoxCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { gErrorBox.clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        // Tests that expect an error box clear gErrorBox after checking it.
        if (gErrorBox.empty()) return;
        gLeftErrors = true;
        std::printf("[  ERROR   ] %s.%s left %u unexpected error box(es), first: %s\n", info.test_suite_name(),
                    info.name(), static_cast<unsigned>(gErrorBox.size()), gErrorBox.front().c_str());
    }
};

// A crash ends the process with the exception's code at once: the system's
// debugger would wait for a user that a test run does not have.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* e)
{
    TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(&EndOnCrash);
    Application->OnException = [](TObject*, std::exception_ptr e) { gErrorBox.push_back(ExceptionMessage(e)); };
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ErrorBoxCheck);
    int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (gLeftErrors ? 1 : 0);
}
