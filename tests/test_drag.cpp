// Drag and drop on the demonstration form of the own controls, with the real
// mouse: what the source and the targets hear and in which order, the cursor
// and the mouse capture, for windowed and windowless controls alike.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OwnDemoTest.h"
#include "TestUtil.h"

namespace {

constexpr DWORD kWaitMs = 4000;

class DragDemo : public OwnDemoTest {
protected:
    void SetUp() override
    {
        OwnDemoTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        names = {{form.get(), "OwnDemo"},
                 {form->ClearButton1, "ClearButton1"},
                 {form->Label1, "Label1"},
                 {form->EllipsisEdit1, "EllipsisEdit1"},
                 {form->EllipsisEdit1->GetButton(), "EllipsisButton"},
                 {form->DigitBar1, "DigitBar1"},
                 {&object, "object"}};
        for (TControl* c : {static_cast<TControl*>(form->ClearButton1), static_cast<TControl*>(form->Label1),
                            static_cast<TControl*>(form->EllipsisEdit1)})
            Source(c);
        // DigitBar1 has no handler: it refuses without a word.
        for (TControl* c : {static_cast<TControl*>(form.get()), static_cast<TControl*>(form->Label1),
                            static_cast<TControl*>(form->EllipsisEdit1),
                            static_cast<TControl*>(form->EllipsisEdit1->GetButton())})
            Target(c);
    }
    void TearDown() override
    {
        ReleaseCapture();
        OwnDemoTest::TearDown();
    }

    std::string Name(TObject* o) const
    {
        if (!o) return "-";
        auto it = names.find(o);
        return it != names.end() ? it->second : "?";
    }
    // Moves in a row count once: how many the real mouse makes is its own affair.
    // The handler whose event is raiseAt raises after logging it.
    void Log(const std::string& e)
    {
        if (!log.empty() && log.back() == e && e.compare(0, 5, "move ") == 0) return;
        log.push_back(e);
        if (e == raiseAt) throw Exception("raised at " + e);
    }
    bool Logged(const std::string& e) const
    {
        for (const std::string& s : log)
            if (s == e) return true;
        return false;
    }
    void WaitFor(const std::string& e) { ASSERT_TRUE(PumpUntil([&] { return Logged(e); }, kWaitMs)) << "no " << e; }

    void Source(TControl* c)
    {
        c->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) { Log("down " + Name(s)); };
        c->OnClick = [this](TObject* s) { Log("click " + Name(s)); };
        c->OnStartDrag = [this](TObject* s, TDragObject*& o) {
            Log("start " + Name(s));
            if (giveObject) o = &object;
        };
        c->OnEndDrag = [this, c](TObject* s, TObject* t, int x, int y) {
            if (s != c) Log("end sent by " + Name(s));
            Log("end " + Name(t) + " " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    void Target(TControl* c)
    {
        c->OnDragOver = [this](TObject* s, TObject*, int, int, TDragState st, bool& accept) {
            static const char* const kState[] = {"enter ", "leave ", "move "};
            Log(kState[st] + Name(s));
            accept = accepting.count(s) != 0;
        };
        c->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) {
            Log("drop " + Name(s) + " " + std::to_string(x) + "," + std::to_string(y) + " " + Name(src));
        };
    }
    // The left button's release has been taken from the queue (and handled).
    void ReleaseAndWait()
    {
        LeftUp();
        ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_LBUTTON) >= 0; }, kWaitMs));
    }
    void Press(POINT p)
    {
        MoveMouse(p.x, p.y);
        ASSERT_TRUE(PumpUntil(
            [&] {
                POINT c;
                return GetCursorPos(&c) && c.x == p.x && c.y == p.y;
            },
            kWaitMs));
        LeftDown();
    }

    // The mouse away from the form, long enough that the next press is no double click.
    void Away()
    {
        MoveMouse(1000, 900);
        PumpFor(GetDoubleClickTime() + 100);
    }
    // One move of this many pixels begins a drag.
    static int DragStep() { return std::max(GetSystemMetrics(SM_CXDRAG), 1) + 2; }
    // An opaque point of the transparent button, on the screen: a press there is the button's.
    POINT ButtonGrab() const
    {
        TClearButton* b = form->ClearButton1;
        return ScreenOf(b, b->GetWidth() - 24, b->GetHeight() / 2);
    }

    // A label made for one drag, a source that the test may free: pressed
    // and moved past the threshold, its drag is under way.
    TLabel* StartTempDrag()
    {
        auto* temp = new TLabel(form.get());
        temp->SetAutoSize(false);
        temp->SetCaption("temp");
        temp->SetBounds(300, 120, 60, 20);
        temp->SetParent(form.get());
        temp->DragMode = dmAutomatic;
        names[temp] = "Temp";
        Source(temp);
        const POINT grab = ScreenOf(temp, 10, 10);
        Press(grab);
        WaitFor("down Temp");
        MoveMouse(grab.x + DragStep(), grab.y);
        WaitFor("start Temp");
        return temp;
    }

    // The target's enter frees the source it is told of, which the test
    // holds in `source` (cleared first, so the test sees it gone), and logs
    // "freed <name>"; what it logged before stays.
    template <class T>
    void FreeSourceAtEnter(TControl* target, T*& source, const std::string& name)
    {
        auto logged = target->OnDragOver;
        target->OnDragOver = [this, &source, logged, name](TObject* s, TObject* src, int x, int y, TDragState st,
                                                           bool& accept) {
            logged(s, src, x, y, st, accept);
            if (st == dsDragEnter && source) {
                T* gone = source;
                source = nullptr;
                delete gone;
                Log("freed " + name);
            }
        };
    }

    // A whole drag of the button onto the edit, which takes it: after a
    // drag that ended oddly, the next one runs as any other.
    void DropButtonOnEdit()
    {
        TClearButton* button = form->ClearButton1;
        TEllipsisEdit* edit = form->EllipsisEdit1;
        accepting[edit] = true;
        button->DragMode = dmAutomatic;
        const POINT grab = ButtonGrab();
        const POINT onEdit = ScreenOf(edit, 30, 8);
        log.clear();
        Away();
        Press(grab);
        WaitFor("down ClearButton1");
        MoveMouse(grab.x + DragStep(), grab.y);
        WaitFor("start ClearButton1");
        EXPECT_TRUE(button->Dragging());
        MoveMouse(onEdit.x, onEdit.y);
        WaitFor("enter EllipsisEdit1");
        ReleaseAndWait();
        WaitFor("end EllipsisEdit1 30,8");
        EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "enter EllipsisEdit1",
                                                 "leave EllipsisEdit1", "drop EllipsisEdit1 30,8 ClearButton1",
                                                 "end EllipsisEdit1 30,8"}));
        EXPECT_EQ(GetCapture(), nullptr);
    }

    std::map<TObject*, std::string> names;
    std::vector<std::string> log;
    std::map<TObject*, bool> accepting;
    TDragObject object;
    bool giveObject = false;
    std::string raiseAt;
};

// Another program built on this library: the demonstration program, its
// window moved to a screen point, ended with the test.
class TOtherProgram {
public:
    explicit TOtherProgram(POINT at)
    {
        char exe[MAX_PATH * 2];
        std::string path(exe, GetModuleFileNameA(nullptr, exe, sizeof exe));
        path = path.substr(0, path.find_last_of("\\/") + 1) + "owndemo.exe";
        std::string line = "\"" + path + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &FInfo)) {
            ADD_FAILURE() << "cannot start " << path;
            return;
        }
        // A program's start takes seconds on a busy machine.
        if (!PumpUntil([&] { return (Window = Find()) != nullptr; }, 60000)) {
            ADD_FAILURE() << "no window of " << path;
            return;
        }
        SetWindowPos(Window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!PumpUntil(
                [&] {
                    RECT r;
                    return GetWindowRect(Window, &r) && r.left == at.x && r.top == at.y;
                },
                kWaitMs))
            ADD_FAILURE() << "the other window did not move";
    }
    ~TOtherProgram()
    {
        if (!FInfo.hProcess) return;
        TerminateProcess(FInfo.hProcess, 0);
        WaitForSingleObject(FInfo.hProcess, 10000);
        CloseHandle(FInfo.hThread);
        CloseHandle(FInfo.hProcess);
    }
    bool Running() const { return FInfo.hProcess && WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }
    HWND Window = nullptr;

private:
    HWND Find() const
    {
        struct Search {
            DWORD pid;
            HWND found;
        } s{FInfo.dwProcessId, nullptr};
        EnumWindows(
            [](HWND h, LPARAM lp) {
                auto* s = reinterpret_cast<Search*>(lp);
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                if (pid != s->pid || !IsWindowVisible(h)) return TRUE;
                s->found = h;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        return s.found;
    }
    PROCESS_INFORMATION FInfo{};
};

void ExpectOpaque(TClearButton* b, int x, int y)
{
    ASSERT_NE(b->GetNormalImage()->PixelColor(x, y), b->GetTransColor()) << x << "," << y;
    ASSERT_NE(b->GetPressedImage()->PixelColor(x, y), b->GetTransColor()) << x << "," << y;
}

// The drag of dmAutomatic: a press, a move past the threshold, a jump to the
// target, a move inside it, then the release or Escape.
TEST_F(DragDemo, EventsInOrderForDropRefusalAndEscape)
{
    TClearButton* button = form->ClearButton1;
    TLabel* label = form->Label1;
    TEllipsisEdit* edit = form->EllipsisEdit1;
    TControl* dots = edit->GetButton();
    button->DragMode = dmAutomatic;
    button->DragCursor = crHandPoint;  // the source's own choice shows over a target that accepts
    label->DragMode = dmAutomatic;     // keeps crDrag, our drawn cursor
    ASSERT_NE(CursorHandle(crDrag), LoadCursorA(nullptr, IDC_ARROW));
    const int bx = button->GetWidth() - 24, by = button->GetHeight() / 2;
    ASSERT_NO_FATAL_FAILURE(ExpectOpaque(button, bx, by));
    ASSERT_NO_FATAL_FAILURE(ExpectOpaque(button, bx + 6, by));
    TClearButton* disabled = form->ClearButton2;
    const POINT overDisabled{disabled->GetWidth() - 20, disabled->GetHeight() / 2};
    const POINT formAt = form->ScreenToClient(ScreenOf(disabled, overDisabled.x, overDisabled.y));
    const std::string formXY = std::to_string(formAt.x) + "," + std::to_string(formAt.y);
    const HCURSOR noDrop = LoadCursorA(nullptr, IDC_NO);

    enum TEnd { Release, Escape };
    struct Case {
        const char* what;
        TControl* source;
        POINT grab;
        TControl* target;
        POINT at;
        bool accept;
        TEnd end;
        std::vector<std::string> expect;
    } cases[] = {
        {"windowed to windowed, dropped", button, {bx, by}, edit, {30, 8}, true, Release,
         {"down ClearButton1", "start ClearButton1", "enter EllipsisEdit1", "move EllipsisEdit1",
          "leave EllipsisEdit1", "drop EllipsisEdit1 30,8 ClearButton1", "end EllipsisEdit1 30,8"}},
        // The label is a target too: at the start it is under the cursor.
        {"windowless to windowless, dropped", label, {4, 5}, dots, {5, 8}, true, Release,
         {"down Label1", "start Label1", "enter Label1", "leave Label1", "enter EllipsisButton",
          "move EllipsisButton", "leave EllipsisButton", "drop EllipsisButton 5,8 Label1", "end EllipsisButton 5,8"}},
        {"windowed to windowless, refused", button, {bx, by}, label, {30, 6}, false, Release,
         {"down ClearButton1", "start ClearButton1", "enter Label1", "move Label1", "leave Label1", "end - 0,0"}},
        {"windowless to windowed, Escape", label, {4, 5}, edit, {30, 8}, true, Escape,
         {"down Label1", "start Label1", "enter Label1", "leave Label1", "enter EllipsisEdit1", "move EllipsisEdit1",
          "leave EllipsisEdit1", "end - 0,0"}},
        // A disabled control takes no drop: the form under it does.
        {"over a disabled button, the form", button, {bx, by}, disabled, overDisabled, true, Release,
         {"down ClearButton1", "start ClearButton1", "enter OwnDemo", "move OwnDemo", "leave OwnDemo",
          "drop OwnDemo " + formXY + " ClearButton1", "end OwnDemo " + formXY}},
        {"a control without a handler refuses", button, {bx, by}, form->DigitBar1, {10, 40}, true, Release,
         {"down ClearButton1", "start ClearButton1", "end - 0,0"}},
    };
    const int step = DragStep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        accepting.clear();
        if (c.accept) accepting[c.target == disabled ? static_cast<TObject*>(form.get()) : c.target] = true;
        const std::string targetName = Name(c.target == disabled ? form.get() : c.target);
        const bool heard = c.target != form->DigitBar1;

        const POINT grab = ScreenOf(c.source, c.grab.x, c.grab.y);
        Press(grab);
        WaitFor("down " + Name(c.source));
        MoveMouse(grab.x + step, grab.y);
        WaitFor("start " + Name(c.source));
        EXPECT_TRUE(c.source->Dragging());
        EXPECT_NE(GetCapture(), nullptr);
        EXPECT_FALSE(button->GetPressedShown());  // the press ended with the drag's start

        const POINT at = ScreenOf(c.target, c.at.x, c.at.y);
        MoveMouse(at.x, at.y);
        if (heard) WaitFor("enter " + targetName);
        MoveMouse(at.x + 2, at.y);
        if (heard) {
            WaitFor("move " + targetName);
            EXPECT_EQ(GetCursor(), c.accept ? CursorHandle(c.source->DragCursor) : noDrop);
        }
        MoveMouse(at.x, at.y);
        if (c.end == Escape) {
            PressKey(VK_ESCAPE);
            WaitFor("end - 0,0");
            EXPECT_FALSE(c.source->Dragging());
            EXPECT_EQ(GetCapture(), nullptr);
        }
        ReleaseAndWait();
        if (c.end == Release) WaitFor(c.expect.back());
        EXPECT_EQ(log, c.expect);
        EXPECT_FALSE(c.source->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
        // The cursor is the one of the control under it again at the next move.
        MoveMouse(at.x + 1, at.y);
        EXPECT_TRUE(PumpUntil([&] { return GetCursor() != noDrop && GetCursor() != CursorHandle(c.source->DragCursor); },
                              kWaitMs));
        Away();
    }
}

// Released before the mouse moved the system's drag distance, the press is
// a plain click; at that distance the drag begins.
TEST_F(DragDemo, ThresholdDecidesBetweenClickAndDrag)
{
    TClearButton* button = form->ClearButton1;
    button->DragMode = dmAutomatic;
    const int bx = button->GetWidth() - 24, by = button->GetHeight() / 2;
    const int threshold = GetSystemMetrics(SM_CXDRAG);
    ASSERT_GT(threshold, 1);
    ASSERT_NO_FATAL_FAILURE(ExpectOpaque(button, bx + threshold, by));
    const POINT grab = ScreenOf(button, bx, by);
    int moved = 0;
    button->OnMouseMove = [&](TObject*, TShiftState, int x, int) { moved = x - bx; };

    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + threshold - 1, grab.y);
    ASSERT_TRUE(PumpUntil([&] { return moved == threshold - 1; }, kWaitMs));
    EXPECT_FALSE(button->Dragging());
    ReleaseAndWait();
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "click ClearButton1"}));

    log.clear();
    PumpFor(GetDoubleClickTime() + 100);  // the next press is no double click
    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + threshold, grab.y);
    WaitFor("start ClearButton1");
    ReleaseAndWait();
    WaitFor("end - 0,0");
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "end - 0,0"}));
}

// The manual way: BeginDrag from a press handler, at once or after a
// threshold of its own, ended by EndDrag; a drag object from the start
// handler is what the target gets as the source.
TEST_F(DragDemo, BeginDragAndEndDragFromCode)
{
    TEllipsisEdit* edit = form->EllipsisEdit1;
    TLabel* label = form->Label1;
    accepting[label] = true;
    accepting[edit] = true;
    int threshold = -2;  // BeginDrag(true)
    int movedTo = -1;
    edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Log("down EllipsisEdit1");
        if (threshold == -2)
            edit->BeginDrag(true);
        else
            edit->BeginDrag(false, threshold);
    };
    edit->OnMouseMove = [&](TObject*, TShiftState, int x, int) { movedTo = x; };

    // At once, in a system edit, whose own handling of the press must not take the mouse back.
    giveObject = true;
    Press(ScreenOf(edit, 10, 8));
    WaitFor("start EllipsisEdit1");
    EXPECT_TRUE(edit->Dragging());
    EXPECT_NE(GetCapture(), nullptr);
    EXPECT_NE(GetCapture(), edit->Handle());
    const POINT onLabel = ScreenOf(label, 6, 6);
    MoveMouse(onLabel.x, onLabel.y);
    WaitFor("enter Label1");
    edit->EndDrag(true);
    EXPECT_FALSE(edit->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    ReleaseAndWait();
    EXPECT_EQ(log, (std::vector<std::string>{"down EllipsisEdit1", "start EllipsisEdit1", "enter EllipsisEdit1",
                                             "leave EllipsisEdit1", "enter Label1", "leave Label1",
                                             "drop Label1 6,6 object", "end Label1 6,6"}));

    // A threshold of its own: 10 pixels are not enough, 25 are; EndDrag(false) cancels.
    giveObject = false;
    threshold = 20;
    log.clear();
    Away();
    const POINT grab = ScreenOf(edit, 10, 8);
    Press(grab);
    WaitFor("down EllipsisEdit1");
    MoveMouse(grab.x + 10, grab.y);
    ASSERT_TRUE(PumpUntil([&] { return movedTo == 20; }, kWaitMs));
    EXPECT_FALSE(edit->Dragging());
    MoveMouse(grab.x + 25, grab.y);
    WaitFor("start EllipsisEdit1");
    edit->EndDrag(false);
    ReleaseAndWait();
    EXPECT_EQ(log, (std::vector<std::string>{"down EllipsisEdit1", "start EllipsisEdit1", "enter EllipsisEdit1",
                                             "leave EllipsisEdit1", "end - 0,0"}));
}

// Another window that takes the mouse cancels the drag; a target that goes
// away during the drag is heard of no more.
TEST_F(DragDemo, CaptureTakenAndTargetFreed)
{
    TClearButton* button = form->ClearButton1;
    button->DragMode = dmAutomatic;
    TEllipsisEdit* edit = form->EllipsisEdit1;
    accepting[edit] = true;
    const int step = DragStep();
    const POINT grab = ButtonGrab();
    const POINT onEdit = ScreenOf(edit, 30, 8);

    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + step, grab.y);
    WaitFor("start ClearButton1");
    MoveMouse(onEdit.x, onEdit.y);
    WaitFor("enter EllipsisEdit1");
    SetCapture(form->Handle());
    EXPECT_FALSE(button->Dragging());
    ReleaseCapture();
    ReleaseAndWait();
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "enter EllipsisEdit1",
                                             "leave EllipsisEdit1", "end - 0,0"}));

    // A label made for this, freed while the cursor is over it; the release
    // at the same point finds no target (the form, should a move come, has
    // no handler now and refuses without a word).
    form->OnDragOver = nullptr;
    auto* temp = new TLabel(form.get());
    temp->SetAutoSize(false);
    temp->SetCaption("temp");
    temp->SetBounds(300, 120, 60, 20);
    temp->SetParent(form.get());
    names[temp] = "Temp";
    Target(temp);
    accepting[temp] = true;
    log.clear();
    Away();
    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + step, grab.y);
    WaitFor("start ClearButton1");
    const POINT onTemp = ScreenOf(temp, 10, 10);
    MoveMouse(onTemp.x, onTemp.y);
    WaitFor("enter Temp");
    delete temp;
    ReleaseAndWait();
    WaitFor("end - 0,0");
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "enter Temp", "end - 0,0"}));
}

// Exceptions in the handlers: the drag ends where one raises, the target
// it entered hears its leave and the source its end, with no target, each
// once; the exception reaches the error box after them.
TEST_F(DragDemo, HandlerThatRaisesEndsTheDrag)
{
    TClearButton* button = form->ClearButton1;
    button->DragMode = dmAutomatic;
    TEllipsisEdit* edit = form->EllipsisEdit1;
    accepting[edit] = true;
    const int step = DragStep();
    const POINT grab = ButtonGrab();
    const POINT at = ScreenOf(edit, 30, 8);
    const std::vector<std::string> begun{"down ClearButton1", "start ClearButton1"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = begun;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        std::string raiseAt;
        std::vector<std::string> expect;
    } cases[] = {
        {"start ClearButton1", with({"end - 0,0"})},
        {"enter EllipsisEdit1", with({"enter EllipsisEdit1", "leave EllipsisEdit1", "end - 0,0"})},
        {"move EllipsisEdit1", with({"enter EllipsisEdit1", "move EllipsisEdit1", "leave EllipsisEdit1", "end - 0,0"})},
        // The leave before the drop: there is no drop after it.
        {"leave EllipsisEdit1", with({"enter EllipsisEdit1", "move EllipsisEdit1", "leave EllipsisEdit1", "end - 0,0"})},
        {"drop EllipsisEdit1 30,8 ClearButton1",
         with({"enter EllipsisEdit1", "move EllipsisEdit1", "leave EllipsisEdit1", "drop EllipsisEdit1 30,8 ClearButton1",
               "end - 0,0"})},
        // The end itself is told once.
        {"end EllipsisEdit1 30,8", with({"enter EllipsisEdit1", "move EllipsisEdit1", "leave EllipsisEdit1",
                                         "drop EllipsisEdit1 30,8 ClearButton1", "end EllipsisEdit1 30,8"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raiseAt);
        log.clear();
        gErrorBox.clear();
        raiseAt = c.raiseAt;
        auto expected = [&](const std::string& e) {
            return std::find(c.expect.begin(), c.expect.end(), e) != c.expect.end();
        };
        // What comes after the raise is no drag's: only what is expected is waited for.
        auto moveTo = [&](POINT p, const std::string& e) {
            MoveMouse(p.x, p.y);
            if (expected(e))
                WaitFor(e);
            else
                PumpFor(100);
        };
        Press(grab);
        WaitFor("down ClearButton1");
        moveTo(POINT{grab.x + step, grab.y}, "start ClearButton1");
        moveTo(at, "enter EllipsisEdit1");
        moveTo(POINT{at.x + 2, at.y}, "move EllipsisEdit1");
        MoveMouse(at.x, at.y);
        ReleaseAndWait();
        WaitFor(c.expect.back());
        PumpFor(100);
        EXPECT_EQ(log, c.expect);
        EXPECT_EQ(gErrorBox, std::vector<std::string>{"raised at " + c.raiseAt});
        gErrorBox.clear();
        EXPECT_FALSE(button->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
        Away();
        // Nothing comes late, while the next case would not see it.
        EXPECT_EQ(log, c.expect) << "after the mouse went away";
    }
}

// A control whose memory becomes inaccessible when it is freed.
using TGuardedControl = TGuarded<TCustomControl>;

// The first move past the threshold lands on a target, which frees the
// source when it is entered: that question comes inside the source window's
// own handling of the move, and nothing may touch the source after it. The
// target still hears its leave, after its enter is over.
TEST_F(DragDemo, TargetFreesTheSourceAtTheFirstMove)
{
    TFreedWatch watch;
    ASSERT_NE(watch.handler, nullptr);
    // The form goes while the watch still records, also when an assertion
    // ends the test early: its destruction must not touch the source either.
    struct TFormFirst {
        std::unique_ptr<TOwnDemo>& form;
        ~TFormFirst() { form.reset(); }
    } formFirst{form};
    TControl* source = new TGuardedControl(form.get());
    source->SetBounds(320, 110, 80, 40);
    source->SetParent(form.get());
    source->DragMode = dmAutomatic;
    names[source] = "Guarded";
    Source(source);
    TLabel* label = form->Label1;
    accepting[label] = true;
    Target(label);
    FreeSourceAtEnter(label, source, "Guarded");
    PumpFor(200);

    Press(ScreenOf(source, 40, 20));
    WaitFor("down Guarded");
    const POINT onLabel = ScreenOf(label, 6, 6);
    MoveMouse(onLabel.x, onLabel.y);
    WaitFor("leave Label1");
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(gTouches, 0) << "the freed source was touched at offset " << gTouchedOffset;
    EXPECT_EQ(GetCapture(), nullptr);
    ReleaseAndWait();
    PumpFor(100);
    EXPECT_EQ(log, (std::vector<std::string>{"down Guarded", "start Guarded", "enter Label1", "freed Guarded",
                                             "leave Label1"}));
    EXPECT_EQ(gTouches, 0) << "the freed source was touched at offset " << gTouchedOffset;
    form.reset();
    PumpFor(100);
    EXPECT_EQ(gTouches, 0) << "the freed source was touched at offset " << gTouchedOffset
                           << " once the form was destroyed";
}

// A control freed while it handles two messages of its own, one inside the
// other: its key handler sends it a character, whose handler frees it. Both
// window procedures, the inner one and the outer one, come back to a control
// that is gone, and neither may touch it.
TEST_F(DragDemo, ControlFreedWithinTwoOfItsOwnNestedMessages)
{
    TFreedWatch watch;
    ASSERT_NE(watch.handler, nullptr);
    auto* control = new TGuardedControl(form.get());
    control->SetBounds(320, 110, 80, 40);
    control->SetParent(form.get());
    const HWND h = control->Handle();
    std::vector<std::string> heard;
    // The handlers live in the control: after the delete they use their
    // arguments only, which belong to the window procedure's frames.
    control->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        heard.push_back("key down");
        SendMessageA(h, WM_CHAR, 'x', 0);
        key = 0;
    };
    control->OnKeyPress = [&](TObject*, char& key) {
        heard.push_back("key press");
        TGuardedControl* gone = control;
        control = nullptr;
        delete gone;
        key = 0;
    };

    SendMessageA(h, WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"key down", "key press"}));
    EXPECT_EQ(gTouches, 0) << "the freed control was touched at offset " << gTouchedOffset;
    EXPECT_FALSE(IsWindow(h));
    PumpFor(100);
    EXPECT_EQ(gTouches, 0) << "the freed control was touched at offset " << gTouchedOffset << " later";
    EXPECT_TRUE(gErrorBox.empty()) << gErrorBox.front();
}

// The source freed while its drag is under way, over a target: the target
// hears its leave, the mouse is free, and the next drag runs as any other.
TEST_F(DragDemo, SourceFreedWhileItsDragIsUnderWay)
{
    TEllipsisEdit* edit = form->EllipsisEdit1;
    accepting[edit] = true;
    const POINT onEdit = ScreenOf(edit, 30, 8);
    TLabel* temp = StartTempDrag();
    MoveMouse(onEdit.x, onEdit.y);
    WaitFor("enter EllipsisEdit1");
    delete temp;
    EXPECT_EQ(GetCapture(), nullptr);
    MoveMouse(onEdit.x + 2, onEdit.y);
    PumpFor(100);
    ReleaseAndWait();
    PumpFor(100);
    EXPECT_EQ(log, (std::vector<std::string>{"down Temp", "start Temp", "enter EllipsisEdit1", "leave EllipsisEdit1"}));
    EXPECT_EQ(GetCapture(), nullptr);

    DropButtonOnEdit();
}

// A target whose enter frees the source and then raises: it hears its leave
// once that question is over, and once only; the exception reaches the error
// box, and no leave of this drag is left owed for the next one to pay.
TEST_F(DragDemo, TargetFreesTheSourceAtItsEnterAndRaises)
{
    TEllipsisEdit* edit = form->EllipsisEdit1;
    accepting[edit] = true;
    TLabel* temp = nullptr;
    FreeSourceAtEnter(edit, temp, "Temp");
    raiseAt = "freed Temp";
    const POINT onEdit = ScreenOf(edit, 30, 8);
    temp = StartTempDrag();
    MoveMouse(onEdit.x, onEdit.y);
    WaitFor("freed Temp");
    EXPECT_EQ(GetCapture(), nullptr);
    MoveMouse(onEdit.x + 2, onEdit.y);
    PumpFor(100);
    ReleaseAndWait();
    PumpFor(100);
    EXPECT_EQ(log, (std::vector<std::string>{"down Temp", "start Temp", "enter EllipsisEdit1", "freed Temp",
                                             "leave EllipsisEdit1"}));
    EXPECT_EQ(gErrorBox, std::vector<std::string>{"raised at freed Temp"});
    gErrorBox.clear();
    raiseAt.clear();

    DropButtonOnEdit();
}

// This process's top-level windows, shown or not.
std::vector<HWND> OwnTopLevelWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND h, LPARAM lp) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A panel dragged over a control inside it that the form owns, then freed:
// the control hears its leave at the point it was left, in its own
// coordinates, before the panel's window goes; or, when its own question
// frees the panel, nothing more, there being no window left to leave. Its
// window is never made again as one of its own on the desktop. Taken out of
// the panel mid-drag, on no window now, it is asked nothing more either.
TEST_F(DragDemo, SourceFreedOverAControlInsideIt)
{
    form->SetClientHeight(form->GetClientHeight() + 200);
    const int step = DragStep();
    enum THow { FreedFromOutside, FreedByItsEnter, TakenOut };
    const std::vector<std::string> begun{"down Panel", "start Panel", "enter Inner 10,10"};
    auto with = [&](std::string last) {
        std::vector<std::string> all = begun;
        all.push_back(last);
        return all;
    };
    struct Case {
        const char* what;
        bool windowed;
        THow how;
        std::vector<std::string> expect;
    } cases[] = {
        {"windowed, freed from outside", true, FreedFromOutside, with("leave Inner 10,10")},
        {"windowless, freed from outside", false, FreedFromOutside, with("leave Inner 10,10")},
        {"windowed, freed by its enter", true, FreedByItsEnter, with("freed Panel")},
        {"windowless, freed by its enter", false, FreedByItsEnter, with("freed Panel")},
        // The drag goes on over the panel, which has no handler and refuses.
        {"windowless, taken out", false, TakenOut, with("end - 0,0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto* panel = new TCustomControl(form.get());
        panel->SetBounds(10, form->GetClientHeight() - 190, 400, 180);
        panel->SetParent(form.get());
        panel->DragMode = dmAutomatic;
        names[panel] = "Panel";
        Source(panel);
        TControl* inner = nullptr;
        if (c.windowed) {
            inner = new TCustomControl(form.get());
        } else {
            auto* label = new TLabel(form.get());
            label->SetAutoSize(false);
            inner = label;
        }
        inner->SetBounds(200, 40, 120, 80);
        inner->SetParent(panel);
        names[inner] = "Inner";
        inner->OnDragOver = [&, inner](TObject* s, TObject*, int x, int y, TDragState st, bool& accept) {
            static const char* const kState[] = {"enter ", "leave ", "move "};
            Log(kState[st] + Name(s) + " " + std::to_string(x) + "," + std::to_string(y));
            accept = true;
            if (c.how == FreedByItsEnter && st == dsDragEnter && panel) {
                TControl* gone = panel;
                panel = nullptr;
                delete gone;
                Log("freed Panel");
            }
        };
        PumpFor(200);

        const POINT grab = ScreenOf(panel, 40, 40);
        Press(grab);
        WaitFor("down Panel");
        MoveMouse(grab.x + step, grab.y);
        WaitFor("start Panel");
        const std::vector<HWND> before = OwnTopLevelWindows();  // the drag's own window among them
        const POINT onInner = ScreenOf(inner, 10, 10);
        MoveMouse(onInner.x, onInner.y);
        WaitFor("enter Inner 10,10");
        if (c.how == FreedFromOutside) {
            delete panel;
            panel = nullptr;
        } else if (c.how == TakenOut) {
            inner->SetParent(nullptr);
        }
        PumpFor(100);
        EXPECT_EQ(GetCapture() == nullptr, c.how != TakenOut);
        MoveMouse(onInner.x + 2, onInner.y);
        PumpFor(100);
        ReleaseAndWait();
        PumpFor(100);
        EXPECT_EQ(log, c.expect);
        EXPECT_EQ(inner->GetParent(), nullptr);
        for (HWND h : OwnTopLevelWindows()) {
            if (std::find(before.begin(), before.end(), h) != before.end()) continue;
            char cls[64] = "";
            GetClassNameA(h, cls, sizeof cls);
            ADD_FAILURE() << "a new top-level window " << cls << (IsWindowVisible(h) ? ", shown" : "")
                          << (TWinControl::FromHandle(h) == inner ? ", the inner control's" : "");
        }
        EXPECT_EQ(GetCapture(), nullptr);
        delete inner;
        delete panel;
        Away();
    }

    // The next drag runs as any other.
    DropButtonOnEdit();
}

// The windows of another program of this library carry the same mark as
// ours, with an address of that program: they hold no control of ours. A
// press released over one is no click, a drag over one is refused.
TEST_F(DragDemo, AnotherProgramsWindowIsNoTarget)
{
    TClearButton* button = form->ClearButton1;
    const int bx = button->GetWidth() - 24, by = button->GetHeight() / 2;
    ASSERT_NO_FATAL_FAILURE(ExpectOpaque(button, bx, by));
    RECT ours;
    GetWindowRect(form->Handle(), &ours);
    TOtherProgram other(POINT{ours.left, ours.bottom + 40});
    ASSERT_FALSE(HasFailure());
    SetForegroundWindow(form->Handle());
    PumpFor(200);
    // Its transparent button, where ours is on our form.
    const POINT there{ours.left + button->GetLeft() + bx, ours.bottom + 40 + button->GetTop() + by};
    const HWND otherButton = WindowFromPoint(there);
    ASSERT_NE(otherButton, nullptr);
    ASSERT_NE(otherButton, other.Window);
    ASSERT_TRUE(IsChild(other.Window, otherButton));
    EXPECT_EQ(TWinControl::FromHandle(otherButton), nullptr);
    EXPECT_EQ(TWinControl::FromHandle(other.Window), nullptr);
    EXPECT_EQ(FindControlAtPos(there), nullptr);
    accepting[form.get()] = true;

    // Pressed on ours, released over theirs.
    const POINT grab = ScreenOf(button, bx, by);
    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(there.x, there.y);
    PumpFor(100);
    ReleaseAndWait();
    PumpFor(200);
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1"}));

    // Dragged there and released.
    log.clear();
    button->DragMode = dmAutomatic;
    Away();
    const int step = DragStep();
    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + step, grab.y);
    WaitFor("start ClearButton1");
    MoveMouse(there.x, there.y);
    PumpFor(100);
    MoveMouse(there.x + 2, there.y);
    PumpFor(100);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_NO));
    ReleaseAndWait();
    WaitFor("end - 0,0");
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "end - 0,0"}));
    EXPECT_TRUE(other.Running());
}

// A tip up when the drag begins goes down, and none opens while the drag is
// under way (the target search would find the tip, not what it covers); the
// drop lands where the tip would have stood.
TEST_F(DragDemo, NoTipDuringADrag)
{
    form->SetClientHeight(form->GetClientHeight() + 200);
    auto* panel = new TCustomControl(form.get());
    panel->SetBounds(10, form->GetClientHeight() - 190, 400, 180);
    panel->SetParent(form.get());
    names[panel] = "Panel";
    Target(panel);
    accepting[panel] = true;
    TClearButton* button = form->ClearButton1;
    button->DragMode = dmAutomatic;
    button->SetHint("ボタン");
    panel->SetHint("パネル");
    form->SetShowHint(true);
    ASSERT_TRUE(panel->GetShowHint());
    ASSERT_TRUE(button->GetShowHint());
    const HWND tip = ToolTipWindow();
    ASSERT_TRUE(tip);
    TTipDelays restore;
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 50);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    const POINT grab = ButtonGrab();
    const int step = DragStep();

    // The source's own tip is up at the press.
    MoveMouse(grab.x, grab.y);
    PumpFor(50);
    MoveMouse(grab.x + 1, grab.y);
    ASSERT_TRUE(PumpUntil([] { return ShownTip() == "ボタン"; }, kWaitMs)) << Hex(ShownTip());
    Press(grab);
    WaitFor("down ClearButton1");
    MoveMouse(grab.x + step, grab.y);
    WaitFor("start ClearButton1");
    EXPECT_EQ(Hex(ShownTip()), "");

    const POINT at = ScreenOf(panel, 100, 40);
    MoveMouse(at.x, at.y);
    WaitFor("enter Panel");
    MoveMouse(at.x + 2, at.y);
    WaitFor("move Panel");
    // Many times the tip's delays: long enough for a tip to open.
    std::string shown;
    PumpUntil([&] { return !(shown = ShownTip()).empty(); }, 1500);
    EXPECT_EQ(Hex(shown), "");
    // Released where a tip below the cursor stands (or would).
    RECT r{at.x, at.y + 20, at.x + 40, at.y + 40};
    if (IsWindowVisible(tip)) GetWindowRect(tip, &r);
    const POINT drop{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const POINT inPanel = panel->ScreenToClient(drop);
    ASSERT_TRUE(inPanel.x > 0 && inPanel.y > 0 && inPanel.x < panel->GetWidth() && inPanel.y < panel->GetHeight());
    MoveMouse(drop.x, drop.y);
    PumpFor(200);
    EXPECT_EQ(GetCursor(), CursorHandle(button->DragCursor));
    ReleaseAndWait();
    ASSERT_TRUE(PumpUntil([&] { return !log.empty() && log.back().compare(0, 4, "end ") == 0; }, kWaitMs));
    const std::string xy = std::to_string(inPanel.x) + "," + std::to_string(inPanel.y);
    EXPECT_EQ(log, (std::vector<std::string>{"down ClearButton1", "start ClearButton1", "enter Panel", "move Panel",
                                             "leave Panel", "drop Panel " + xy + " ClearButton1", "end Panel " + xy}));

    // After the drag, tips open again.
    MoveMouse(at.x, at.y);
    PumpFor(50);
    MoveMouse(at.x + 1, at.y);
    ASSERT_TRUE(PumpUntil([] { return ShownTip() == "パネル"; }, kWaitMs)) << Hex(ShownTip());
    // A drag begun from code, no press before it, takes a tip that is up down.
    button->BeginDrag(true);
    EXPECT_TRUE(PumpUntil([] { return ShownTip().empty(); }, 1000)) << Hex(ShownTip());
    button->EndDrag(false);
}

}  // namespace
