// The sound box's ordering through a recorder in place of the system's sound call.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Application.h"
#include "SndBox.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {

struct Call {
    const void* sound;
    DWORD flags;
    DWORD thread;
    const void* watchedMemory;  // gWatched's data as the call began
    double at;                  // when the call began
};

std::mutex gMutex;
std::vector<Call> gCalls;
DWORD gPlayMs = 150;  // how long a synchronous "sound" lasts
TSoundBox* gWatched = nullptr;
std::atomic<int> gPlaying{0};  // synchronous calls still under way

BOOL WINAPI RecordingPlaySound(LPCSTR sound, HMODULE, DWORD flags)
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gCalls.push_back(
            {sound, flags, GetCurrentThreadId(), gWatched ? gWatched->GetData()->Memory() : nullptr, NowMs()});
    }
    if (!(flags & SND_ASYNC) && sound) {
        ++gPlaying;
        Sleep(gPlayMs);
        --gPlaying;
    }
    return TRUE;
}

std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gCalls;
}

class SoundBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        gPlayMs = 150;
        gWatched = nullptr;
        SndBoxPlaySound = &RecordingPlaySound;
    }
    void TearDown() override { SndBoxPlaySound = &PlaySoundA; }
};

void SetBytes(TSoundBox& box, const std::string& bytes)
{
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    box.SetData(&m);
}

TEST_F(SoundBox, TwoPlaysInARowGiveOneSoundAndOneFinalAfterTheReferenceIsCleared)
{
    TSoundBox box(nullptr);
    SetBytes(box, "RIFF....WAVE");
    int finals = 0;
    bool playingInFinal = true;
    box.OnFinal = [&](TObject* sender) {
        EXPECT_EQ(sender, &box);
        EXPECT_EQ(GetCurrentThreadId(), Application->MainThreadID());
        playingInFinal = box.Playing();
        ++finals;
    };
    box.Play();
    box.Play();
    EXPECT_TRUE(box.Playing());
    PumpUntil([&] { return finals > 0; }, 2000);
    PumpFor(200);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].flags, static_cast<DWORD>(SND_MEMORY));
    EXPECT_EQ(Calls()[0].sound, box.GetData()->Memory());
    EXPECT_NE(Calls()[0].thread, GetCurrentThreadId());
    EXPECT_EQ(finals, 1);
    EXPECT_FALSE(playingInFinal);
}

TEST_F(SoundBox, PlayInsideFinalStartsANewSound)
{
    TSoundBox box(nullptr);
    SetBytes(box, "RIFF");
    int finals = 0;
    box.OnFinal = [&](TObject*) {
        if (++finals == 1) box.Play();
    };
    box.Play();
    PumpUntil([&] { return finals == 2; }, 3000);
    EXPECT_EQ(finals, 2);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(SoundBox, EmptyDataGivesNoImageAndStillEnds)
{
    TSoundBox box(nullptr);
    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    box.Play();
    PumpUntil([&] { return finals == 1; }, 2000);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].sound, nullptr);
    EXPECT_EQ(finals, 1);
}

TEST_F(SoundBox, AsyncIsSkippedDuringPlayAndPlayFollowsAsync)
{
    TSoundBox box(nullptr);
    SetBytes(box, "RIFF");
    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    box.Play();
    box.PlayASync();  // the Play sound still plays: nothing
    PumpUntil([&] { return finals == 1; }, 2000);
    box.PlayASync();
    box.Play();  // cuts the async sound short, as the system does
    PumpUntil([&] { return finals == 2; }, 2000);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].flags, static_cast<DWORD>(SND_MEMORY));
    EXPECT_EQ(calls[1].flags, static_cast<DWORD>(SND_MEMORY | SND_ASYNC));
    EXPECT_EQ(calls[1].thread, GetCurrentThreadId());
    EXPECT_EQ(calls[2].flags, static_cast<DWORD>(SND_MEMORY));
}

TEST_F(SoundBox, ResourceKindNamesTheResource)
{
    TSoundBox box(nullptr);
    box.Kind = rkResource;
    box.ResName = "ALARM";
    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    box.Play();
    PumpUntil([&] { return finals == 1; }, 2000);
    box.PlayASync();
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, static_cast<DWORD>(SND_RESOURCE));
    EXPECT_EQ(calls[1].flags, static_cast<DWORD>(SND_RESOURCE | SND_ASYNC));
}

TEST_F(SoundBox, DestroyingWaitsForTheSoundAndGivesNoFinalToADyingOwner)
{
    gPlayMs = 400;
    auto* owner = new TComponent(nullptr);
    auto* box = new TSoundBox(owner);
    SetBytes(*box, "RIFF");
    int finals = 0;
    box->OnFinal = [&](TObject*) { ++finals; };
    box->Play();
    // The sound under way, however late its thread starts.
    ASSERT_TRUE(SleepUntil([] { return !Calls().empty(); }, kSettleMs));
    FreeComponent(owner);
    const double returned = NowMs();
    // Not cut short: the destructor returns after the sound's end.
    EXPECT_GE(returned, Calls()[0].at + gPlayMs - 3.0);
    EXPECT_EQ(finals, 0);
    EXPECT_EQ(Calls().size(), 1u);
}

// A box freed while its end notice waits in the hand-over for this thread,
// and the queue has been looked at since the notice came: the destructor's
// wait must serve it all the same. A wait that only messages new since the
// last look wake never ends, so the test runs in a process of its own with a
// deadline and fails instead of hanging.
TEST_F(SoundBox, DISABLED_FreedWhileItsEndNoticeWaitsSeenInTheQueue)
{
    gPlayMs = 0;
    auto* box = new TSoundBox(nullptr);
    SetBytes(*box, "RIFF");
    int finals = 0;
    box->OnFinal = [&](TObject*) { ++finals; };
    box->Play();
    ASSERT_TRUE(HandOverWaiting(kSettleMs));
    delete box;
    EXPECT_EQ(finals, 0);
}

TEST(SoundBoxEnd, FreedWhileItsEndNoticeWaitsSeenInTheQueueReturns)
{
    EXPECT_EQ(RunTestInChild("SoundBox.DISABLED_FreedWhileItsEndNoticeWaitsSeenInTheQueue", 20000), 0u);
}

// A sound call whose worker takes a while to be gone once its end notice has
// returned, as a thread's exit can on a busy machine; the worker's handle is
// kept to see when it is.
HANDLE gWorker = nullptr;
struct SlowExit {
    ~SlowExit() { Sleep(300); }
};
thread_local SlowExit tSlowExit;

BOOL WINAPI SlowlyEndingPlaySound(LPCSTR sound, HMODULE module, DWORD flags)
{
    gWorker = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    (void)&tSlowExit;  // made for this thread, so it is undone at the thread's exit
    return RecordingPlaySound(sound, module, flags);
}

// A process may exit as soon as its last box is freed, and one that exits
// while a thread of its own is still on its way out can crash under Wine:
// also after an end notice that raised, whose exception reaches the error box
// through the worker on its way out.
TEST_F(SoundBox, FreedAfterItsEndNoticeReturnsOnceItsWorkerIsGone)
{
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "the notice raised" : "the notice returned");
        gPlayMs = 0;
        SndBoxPlaySound = &SlowlyEndingPlaySound;
        auto* box = new TSoundBox(nullptr);
        SetBytes(*box, "RIFF");
        int finals = 0;
        box->OnFinal = [&](TObject*) {
            ++finals;
            if (raises) throw Exception("final failed");
        };
        box->Play();
        ASSERT_TRUE(PumpUntil([&] { return finals == 1; }, kSettleMs));
        delete box;
        ASSERT_NE(gWorker, nullptr);
        EXPECT_EQ(WaitForSingleObject(gWorker, 0), static_cast<DWORD>(WAIT_OBJECT_0))
            << "the worker was still running when the box's destructor returned";
        EXPECT_EQ(gErrorBox, raises ? std::vector<std::string>{"final failed"} : std::vector<std::string>{});
        gErrorBox.clear();
        WaitForSingleObject(gWorker, kSettleMs);
        CloseHandle(gWorker);
        gWorker = nullptr;
    }
}

// Its worker waits for the notice to return, so waiting for the worker from
// within it would never end: run with a deadline in a process of its own.
TEST_F(SoundBox, DISABLED_FreedFromItsOwnEndNotice)
{
    gPlayMs = 0;
    auto* box = new TSoundBox(nullptr);
    SetBytes(*box, "RIFF");
    int finals = 0;
    box->OnFinal = [&](TObject*) {
        ++finals;
        delete box;
    };
    box->Play();
    ASSERT_TRUE(PumpUntil([&] { return finals == 1; }, kSettleMs));
}

TEST(SoundBoxEnd, FreedFromItsOwnEndNoticeReturns)
{
    EXPECT_EQ(RunTestInChild("SoundBox.DISABLED_FreedFromItsOwnEndNotice", 20000), 0u);
}

// Freed from within end notices where some of its workers wait for a notice
// beneath and others do not: a notice that started the box's sound anew
// before freeing it (that worker still plays from the box's data, and its
// own notice is still to come), and a notice of another box, nested in the
// freed box's own, that frees it (the freed box's worker waits for the outer
// notice). A wait for the wrong worker never ends: run with a deadline in a
// process of its own.
TEST_F(SoundBox, DISABLED_FreedFromWithinEndNotices)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "another box's notice nested in its own frees it" : "it plays anew, then is freed");
        gPlayMs = nested ? 0 : 300;
        auto* box = new TSoundBox(nullptr);
        auto* other = new TSoundBox(nullptr);
        SetBytes(*box, "RIFF");
        SetBytes(*other, "RIFF");
        int finals = 0;
        bool freed = false;
        int playingOnceFreed = -1;
        const auto freeBox = [&] {
            delete box;
            freed = true;
            playingOnceFreed = gPlaying;
        };
        box->OnFinal = [&](TObject*) {
            ++finals;
            if (nested) {
                // A loop of the handler's own, as a message box runs, in
                // which the other box's sound ends.
                other->Play();
                PumpUntil([&] { return freed; }, kSettleMs);
                return;
            }
            box->Play();
            ASSERT_TRUE(SleepUntil([] { return gPlaying > 0; }, kSettleMs));
            freeBox();
        };
        other->OnFinal = [&](TObject*) { freeBox(); };
        box->Play();
        ASSERT_TRUE(PumpUntil([&] { return freed; }, kSettleMs));
        EXPECT_EQ(playingOnceFreed, 0) << "a sound of the freed box was still playing from its data";
        // A notice still to come would reach the freed box here.
        PumpFor(gPlayMs + 200);
        EXPECT_EQ(finals, 1);
        delete other;
    }
}

TEST(SoundBoxEnd, FreedFromWithinEndNoticesReturns)
{
    EXPECT_EQ(RunTestInChild("SoundBox.DISABLED_FreedFromWithinEndNotices", 20000), 0u);
}

TEST_F(SoundBox, SetDataWritesAtTheCurrentPositionAndRefusesWhilePlaying)
{
    TSoundBox box(nullptr);
    SetBytes(box, "0123456789");
    // As loaded from a form: position 0, so a shorter image overwrites the start.
    box.GetData()->SetPosition(0);
    SetBytes(box, "abc");
    EXPECT_EQ(std::string(static_cast<char*>(box.GetData()->Memory()), 10), "abc3456789");
    SetBytes(box, "0123456789XY");  // appends after the first write
    EXPECT_EQ(box.GetData()->GetSize(), 15);
    EXPECT_EQ(std::string(static_cast<char*>(box.GetData()->Memory()), 15), "abc0123456789XY");

    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    box.Play();
    EXPECT_THROW(SetBytes(box, "zz"), EInvalidOperation);
    PumpUntil([&] { return finals == 1; }, 2000);
    EXPECT_EQ(box.GetData()->GetSize(), 15);
    EXPECT_NO_THROW(SetBytes(box, "zz"));
}

// The system plays an asynchronous sound straight from the box's memory:
// new data stops it before that memory can move.
TEST_F(SoundBox, SetDataStopsTheBoxsAsyncSoundBeforeItsMemoryChanges)
{
    TSoundBox box(nullptr);
    SetBytes(box, "RIFF");
    gWatched = &box;
    box.PlayASync();
    const void* played = box.GetData()->Memory();
    gCalls.clear();
    SetBytes(box, std::string(1 << 20, 'x'));  // grows: the memory moves
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, nullptr);
    EXPECT_EQ(calls[0].watchedMemory, played);
    gCalls.clear();
    SetBytes(box, "more");  // nothing plays any more: no further stop
    EXPECT_TRUE(Calls().empty());
    gWatched = nullptr;
}

// A box stops at its end only the asynchronous sound it started itself and
// that still plays: any later sound of the process has cut it short.
TEST_F(SoundBox, DestructorStopsOnlyTheSoundItStarted)
{
    struct Case {
        const char* name;
        bool secondPlays;  // a second box starts a sound after the first's
        bool secondAsync;
        size_t stopsAtFirstsEnd;
    } cases[] = {
        {"own async sound plays", false, false, 1},
        {"cut by another async sound", true, true, 0},
        {"cut by another box's Play", true, false, 0},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        auto* first = new TSoundBox(nullptr);
        TSoundBox second(nullptr);
        SetBytes(*first, "RIFF");
        SetBytes(second, "RIFF");
        int finals = 0;
        second.OnFinal = [&](TObject*) { ++finals; };
        first->PlayASync();
        if (c.secondPlays) {
            if (c.secondAsync)
                second.PlayASync();
            else
                second.Play();
        }
        size_t before = Calls().size();
        delete first;
        auto calls = Calls();
        size_t stops = 0;
        for (size_t i = before; i < calls.size(); ++i) stops += calls[i].sound == nullptr;
        EXPECT_EQ(stops, c.stopsAtFirstsEnd) << c.name;
        if (c.secondPlays && !c.secondAsync) PumpUntil([&] { return finals == 1; }, 2000);
    }
}

// A filer that keeps each byte-block property in a stream of its own.
struct BlockFiler : TFiler {
    bool writing = true;
    std::map<std::string, TMemoryStream*> blocks;
    ~BlockFiler() override
    {
        for (auto& b : blocks) delete b.second;
    }
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                              bool hasData) override
    {
        if (writing) {
            if (!hasData) return;
            auto* s = new TMemoryStream;
            writeData(*s);
            blocks[name] = s;
        } else if (blocks.count(name)) {
            blocks[name]->SetPosition(0);
            readData(*blocks[name]);
        }
    }
};

TEST_F(SoundBox, DataIsStoredOnlyWhenItHoldsBytesAndReadsBackByteForByte)
{
    TSoundBox empty(nullptr);
    BlockFiler f1;
    empty.DefineProperties(&f1);
    EXPECT_TRUE(f1.blocks.empty());

    std::string image;
    for (int i = 0; i < 32748; ++i) image += static_cast<char>((i * 31) ^ (i >> 3));
    TSoundBox box(nullptr);
    SetBytes(box, image);
    BlockFiler f2;
    box.DefineProperties(&f2);
    ASSERT_EQ(f2.blocks.count("Data"), 1u);
    EXPECT_EQ(f2.blocks["Data"]->GetSize(), 32748);

    TSoundBox loaded(nullptr);
    SetBytes(loaded, "old content that the stored block replaces entirely, whatever its length is");
    f2.writing = false;
    loaded.DefineProperties(&f2);
    ASSERT_EQ(loaded.GetData()->GetSize(), 32748);
    EXPECT_EQ(std::memcmp(loaded.GetData()->Memory(), image.data(), image.size()), 0);
    EXPECT_EQ(loaded.GetData()->GetPosition(), 0);
}

}  // namespace
