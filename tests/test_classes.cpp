/*
 * Tests the basic runtime classes: component ownership, freeing order and state flags, the memory
 * stream's position and size rules, worker threads that hand work to the user-interface thread,
 * and the application title taken from an executable path. The thread tests rely on WaitFor and
 * Application->WaitServing serving Synchronize calls while they wait. The error-box test empties
 * gErrorBox at its end, so later tests start with an empty list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Application.h"
#include "Classes.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "Thread.h"

namespace {

// Records, at destruction, whether it already counted as being destroyed and
// what its owner still listed.
struct Probe : TComponent {
    Probe(TComponent* owner, std::vector<std::string>* log, const char* name) : TComponent(owner), FLog(log)
    {
        SetName(name);
    }
    ~Probe() override
    {
        // The flag is read inside the destructor body, so ":destroying" means the owner marked
        // this component before deleting it, and ":alive" means it was deleted directly.
        FLog->push_back(GetName() + (InState(csDestroying) ? ":destroying" : ":alive"));
    }
    std::vector<std::string>* FLog;
};

TEST(Component, OwnerFreesOwnedLastFirstAndMarksThemFirst)
{
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, &log, "owner");
    new Probe(owner, &log, "a");
    auto* b = new Probe(owner, &log, "b");
    new Probe(b, &log, "b1");
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("B"), b);  // names compare without case
    // The log proves depth first, newest first: b goes before a, and b's own b1 goes before a.
    FreeComponent(owner);
    // Each destructor body runs before the components it owns go.
    std::vector<std::string> want{"owner:destroying", "b:destroying", "b1:destroying", "a:destroying"};
    EXPECT_EQ(log, want);
}

TEST(Component, OwnedComponentFreedAloneLeavesItsOwner)
{
    std::vector<std::string> log;
    Probe owner(nullptr, &log, "owner");
    auto* a = new Probe(&owner, &log, "a");
    new Probe(&owner, &log, "b");
    // Deleting an owned component by itself takes it off its owner's list, so the owner's
    // destruction at scope end does not delete it a second time.
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->GetName(), "b");
    EXPECT_EQ(log, std::vector<std::string>{"a:alive"});
}

TEST(Component, LoadedEndsLoadingAndDesigningReachesOwned)
{
    TComponent owner(nullptr);
    auto* c = new TComponent(&owner);
    c->SetLoading(true);
    EXPECT_TRUE(c->InState(csLoading));
    // Loaded is what clears csLoading again after SetLoading(true).
    c->Loaded();
    EXPECT_FALSE(c->InState(csLoading));
    // The flag is set on the owner only; reading it on c shows it reaches owned components.
    owner.SetDesigning(true);
    EXPECT_TRUE(c->InState(csDesigning));
}

TEST(MemoryStream, WritesAtPositionGrowsAndReadsBack)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    s.SetPosition(2);
    // Position 2 plus five bytes ends at 7, one past the old size of 6, so the size becomes 7.
    s.WriteBuffer("XYZWV", 5);  // overwrites the tail and grows by one
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(std::string(static_cast<char*>(s.Memory()), 7), "abXYZWV");
    s.SetPosition(5);
    char buf[8] = {};
    // Read returns the count it got (7 - 5 = 2), while ReadBuffer below throws when it cannot fill
    // the whole request.
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_STREQ(buf, "WV");
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    s.Seek(-3, soEnd);
    EXPECT_EQ(s.GetPosition(), 4);
    // Shrinking below the position (4) pulls the position back to the new size, 3.
    s.SetSize(3);
    EXPECT_EQ(s.GetPosition(), 3);
    TMemoryStream copy;
    // A count of 0 copies the whole source from its start: the copy holds "abX", although the
    // position was at the end.
    copy.CopyFrom(s, 0);
    EXPECT_EQ(std::string(static_cast<char*>(copy.Memory()), 3), "abX");
}

TEST(MemoryStream, LargeBlockRoundTripsThroughAFile)
{
    TMemoryStream s;
    std::vector<unsigned char> data(100000);
    // The pattern i * 7 + 3 wraps at 256, so a shifted or cut-off copy fails the memcmp.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    s.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    std::string path = ScratchDir("stream") + "\\block.bin";
    s.SaveToFile(path);
    TMemoryStream t;
    t.LoadFromFile(path);
    ASSERT_EQ(t.GetSize(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(std::memcmp(t.Memory(), data.data(), data.size()), 0);
    EXPECT_THROW(t.LoadFromFile(path + ".missing"), EStreamError);
}

struct SyncThread : TThread {
    std::vector<DWORD> ranOn;
    void Execute() override
    {
        // Terminated is checked before each hand-over, so at most three run.
        for (int i = 0; i < 3 && !Terminated(); ++i) Synchronize([this] { ranOn.push_back(GetCurrentThreadId()); });
    }
};

TEST(Thread, SynchronizeRunsOnTheUserInterfaceThreadWhileWaitForServesIt)
{
    SyncThread t;
    t.Start();
    t.WaitFor();  // would dead-lock if the wait did not serve the hand-over
    ASSERT_EQ(t.ranOn.size(), 3u);
    for (DWORD id : t.ranOn) EXPECT_EQ(id, GetCurrentThreadId());
}

struct ThrowingThread : TThread {
    void Execute() override { throw Exception("worker failed"); }
};

TEST(Thread, ExceptionLeavingExecuteReachesTheErrorBox)
{
    ThrowingThread t;
    bool terminated = false;
    t.OnTerminate = [&](TObject*) { terminated = true; };
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(terminated);
    // gErrorBox is shared by all tests, so it is cleared below once checked.
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(gErrorBox[0], "worker failed");
    gErrorBox.clear();
}

TEST(Thread, SynchronizeCarriesTheExceptionBackToTheWorker)
{
    struct T : TThread {
        std::string caught;
        void Execute() override
        {
            try {
                // The exception is thrown on the user-interface thread and caught here, on the
                // worker.
                Synchronize([] { throw Exception("on ui"); });
            } catch (const Exception& e) {
                caught = e.Message;
            }
        }
    } t;
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.caught, "on ui");
}

struct SelfFreeing : TThread {
    explicit SelfFreeing(bool* flag) : FFlag(flag) { FreeOnTerminate = true; }
    ~SelfFreeing() override { *FFlag = true; }
    void Execute() override {}
    bool* FFlag;
};

TEST(Thread, FreeOnTerminateFreesTheThreadWhenItEnds)
{
    bool freed = false;
    auto* t = new SelfFreeing(&freed);
    HANDLE h;
    // The object frees itself when its thread ends, so the handle is duplicated first; the copy
    // stays valid to wait on until CloseHandle.
    DuplicateHandle(GetCurrentProcess(), t->Handle(), GetCurrentProcess(), &h, 0, FALSE, DUPLICATE_SAME_ACCESS);
    t->Start();
    EXPECT_EQ(Application->WaitServing(h, 5000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_TRUE(freed);
}

TEST(Thread, PriorityReadsBackWhatWasSet)
{
    struct Idle : TThread {
        void Execute() override {}
    } t;
    // Each of the seven levels must read back unchanged.
    for (TThreadPriority p : {tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical}) {
        t.SetPriority(p);
        EXPECT_EQ(t.GetPriority(), p);
    }
    t.Start();
    t.WaitFor();
}

TEST(Application, TitleIsTheExecutablesNameWithoutFolderAndExtension)
{
    struct Case {
        const char* exe;
        const char* title;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Kelmo\\Kelmo.exe", "Kelmo"},
        // The second bytes of 表 (95 5C), ソ (83 5C) and 予 (97 5C) are '\\' as bytes.
        {"C:\\Kelmo\\表.exe", "表"},
        {"Z:/home/kz/ソフト.exe", "ソフト"},
        {"C:\\予定\\予定タイマー.exe", "予定タイマー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        // Comparing hex strings makes a failure show the bytes, so a title cut at a trail byte of
        // 0x5C is visible.
        EXPECT_EQ(Hex(ExeTitle(c.exe)), Hex(c.title));
    }
    // The shared Application takes its title from this test program's own path.
    EXPECT_EQ(Application->Title, "test_classes");  // this program's own
}

}  // namespace
