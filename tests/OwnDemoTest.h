// The demonstration form of the own controls, shown in the foreground for a
// test with the real mouse; after the test the button is let go and the
// mouse moved away, so no look is left hot or pressed for the next one.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "OwnDemo.h"
#include "TestUtil.h"

class OwnDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TOwnDemo>(nullptr);
        form->AfterConstruction();
        form->Show();
        SetForegroundWindow(form->Handle());
        PumpFor(300);
    }
    void TearDown() override
    {
        LeftUp();
        MoveMouse(1000, 900);
        PumpFor(100);
    }
    std::unique_ptr<TOwnDemo> form;
};
