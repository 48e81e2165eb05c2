// The leak counters must see one object come and go, or a leak test built on
// them proves nothing.
#include <gtest/gtest.h>

#include "TestUtil.h"

// Each create must raise the count by exactly one and each DeleteObject lower it by one, so two
// creates followed by two deletes return it to its start.
TEST(HandleCount, GdiObjectCountFollowsCreateAndDelete)
{
    const int before = ProcessGdiObjectCount();
    // A count of zero is read as the counter failing, so the test stops here.
    ASSERT_GT(before, 0) << "the shared GDI handle table is not found";
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ProcessGdiObjectCount(), before + 1);
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(ProcessGdiObjectCount(), before + 2);
    DeleteObject(b);
    DeleteObject(r);
    EXPECT_EQ(ProcessGdiObjectCount(), before);
}

TEST(HandleCount, KernelHandleCountFollowsCreateAndClose)
{
    const int before = ProcessKernelHandleCount();
    ASSERT_GT(before, 0) << "the system handle information query lists no handle of this process";
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ProcessKernelHandleCount(), before + 1);
    HANDLE d = nullptr;
    // The duplicate refers to the same event, so a count that rises by one shows the counter
    // counts handles, not objects.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &d, 0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(ProcessKernelHandleCount(), before + 2);
    CloseHandle(d);
    CloseHandle(e);
    EXPECT_EQ(ProcessKernelHandleCount(), before);
}
